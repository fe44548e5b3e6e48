import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The address lookup (IpQueryTool): one card per address, the public one first with where it
// is; a click on an address copies it.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Flickable {
            id: flick
            readonly property var vm: page.model
            readonly property var t: vm.t
            contentHeight: column.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                x: 16; y: 8
                width: flick.width - 32
                spacing: 10
                Row {
                    width: parent.width
                    ToolHeader { width: parent.width - refresh.width; icon: "language"; title: flick.t.ipTitle; subtitle: flick.t.ipSubtitle }
                    ToolBusyButton { id: refresh; objectName: "ipRefresh"; text: flick.t.ipRefresh; busy: flick.vm.loading; onClicked: flick.vm.refresh() }
                }
                Text {
                    visible: flick.vm.notice !== ""
                    width: parent.width; wrapMode: Text.Wrap
                    text: flick.vm.notice
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textMuted
                }
                Repeater {
                    model: flick.vm.entries
                    delegate: Rectangle {
                        required property var modelData
                        width: column.width
                        height: info.height + 24
                        radius: AppTheme.cardRadius
                        color: AppTheme.surface
                        border.color: modelData.isPublic ? AppTheme.focusRing : AppTheme.border
                        Column {
                            id: info
                            x: 12; y: 12
                            width: parent.width - 24
                            spacing: 6
                            Row {
                                spacing: 8
                                Text {
                                    text: modelData.address
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true; color: AppTheme.textPrimary
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: flick.vm.copy(modelData.address) }
                                }
                                // A drawn icon: no installed font need hold a copy sign.
                                Item {
                                    id: copyMark
                                    readonly property bool copied: flick.vm.copiedAddress === modelData.address
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: copied ? copiedText.implicitWidth : 14; height: 14
                                    LauncherIcon { visible: !copyMark.copied; anchors.fill: parent; name: "copy_all"; color: AppTheme.accent }
                                    Text {
                                        id: copiedText
                                        visible: copyMark.copied
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: flick.t.ipCopied
                                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.accent
                                    }
                                    MouseArea { anchors.fill: parent; anchors.margins: -4; cursorShape: Qt.PointingHandCursor; onClicked: flick.vm.copy(modelData.address) }
                                }
                            }
                            Text { text: modelData.label; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                            Flow {
                                visible: modelData.isPublic
                                width: parent.width
                                spacing: 6
                                Repeater {
                                    model: [["⚑", modelData.country], ["⌖", modelData.region], ["▦", modelData.city], ["◠", modelData.isp]]
                                    delegate: Rectangle {
                                        required property var modelData
                                        visible: modelData[1] !== ""
                                        width: tag.implicitWidth + 16; height: 22; radius: 11
                                        color: AppTheme.selectedWash
                                        Text { id: tag; anchors.centerIn: parent; text: parent.modelData[0] + " " + parent.modelData[1]; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textBody }
                                    }
                                }
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: flick.t.ipFooter
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint
                }
            }
        }
    }
}
