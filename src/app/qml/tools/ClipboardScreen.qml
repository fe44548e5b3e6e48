import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The clipboard history (ClipboardTool): search, clear, refresh and one card per entry.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model
            readonly property var t: vm.t

            Column {
                id: top
                x: 16; y: 8
                width: parent.width - 32
                spacing: 8
                Rectangle {
                    objectName: "clipNotice"
                    visible: body.vm.notice !== ""
                    width: parent.width
                    height: noticeText.implicitHeight + 16
                    radius: AppTheme.controlRadius
                    color: AppTheme.dangerWash
                    Text {
                        id: noticeText
                        x: 10; y: 8; width: parent.width - 40
                        text: body.vm.notice
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                        color: AppTheme.dangerText
                    }
                    LauncherIcon {
                        anchors.right: parent.right; anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14; height: 14; name: "close"; color: AppTheme.dangerText
                        MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: body.vm.dismissNotice() }
                    }
                }
                Text {
                    visible: !body.vm.recording
                    width: parent.width
                    text: body.t.clipOff
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.warningText
                }
                Row {
                    width: parent.width
                    spacing: 8
                    ToolField {
                        objectName: "clipSearch"
                        width: parent.width - clearButton.width - refreshButton.width - 16
                        placeholderText: body.t.clipSearchHint
                        text: body.vm.query
                        onEdited: function(t) { body.vm.query = t }
                    }
                    ToolTextButton { id: clearButton; objectName: "clipClear"; anchors.verticalCenter: parent.verticalCenter; text: body.t.clipClear; onClicked: body.vm.clearAll() }
                    ToolTextButton { id: refreshButton; objectName: "clipRefresh"; anchors.verticalCenter: parent.verticalCenter; text: body.t.clipRefresh; onClicked: body.vm.refresh() }
                }
            }

            Rectangle {
                objectName: "clipCopied"
                visible: body.vm.copier.copied
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom; anchors.bottomMargin: 12
                width: copiedText.implicitWidth + 24; height: 28
                radius: 14
                color: AppTheme.successText
                Text {
                    id: copiedText
                    anchors.centerIn: parent
                    text: body.t.copied
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.onAccent
                }
            }

            ListView {
                id: list
                objectName: "clipList"
                anchors.top: top.bottom; anchors.topMargin: 10
                anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                anchors.leftMargin: 16; anchors.rightMargin: 16
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: body.vm.entries
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    width: list.width
                    height: cardColumn.implicitHeight + 20
                    radius: AppTheme.cardRadius
                    color: cardHover.containsMouse ? AppTheme.cardHover : AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.border
                    MouseArea {
                        id: cardHover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: body.vm.copyEntry(card.modelData.index)
                    }
                    Column {
                        id: cardColumn
                        x: 12; y: 10
                        width: parent.width - 24
                        spacing: 6
                        Item {
                            width: parent.width; height: 20
                            Row {
                                spacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                LauncherIcon { width: 16; height: 16; name: card.modelData.icon; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: card.modelData.time
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                                    color: AppTheme.textMuted
                                }
                                Repeater {
                                    model: (card.modelData.url ? ["URL"] : []).concat(card.modelData.code ? ["CODE"] : [])
                                    Rectangle {
                                        required property string modelData
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: badgeText.implicitWidth + 10; height: 16; radius: 4
                                        color: AppTheme.selectedWash
                                        Text {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            text: parent.modelData
                                            font.family: AppTheme.fontFamily; font.pixelSize: 10; font.bold: true
                                            color: AppTheme.accent
                                        }
                                    }
                                }
                            }
                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                LauncherIcon {
                                    width: 14; height: 14; name: "chevron"; color: AppTheme.iconMuted
                                    rotation: card.modelData.expanded ? -90 : 90
                                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: body.vm.toggleExpanded(card.modelData.index) }
                                }
                                LauncherIcon {
                                    width: 14; height: 14; name: "close"; color: AppTheme.iconMuted
                                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: body.vm.removeEntry(card.modelData.index) }
                                }
                            }
                        }
                        Text {
                            width: parent.width
                            text: card.modelData.body
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: card.modelData.expanded ? 100000 : 3
                            elide: Text.ElideRight
                            font.family: card.modelData.mono ? "monospace" : AppTheme.fontFamily
                            font.pixelSize: AppTheme.fontBody
                            color: AppTheme.textPrimary
                        }
                    }
                }
            }
        }
    }
}
