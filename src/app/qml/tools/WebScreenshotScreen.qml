import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The web screenshot (WebScreenshotTool): the address, the viewport chips and the result card.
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
                ToolHeader { icon: "camera_alt"; title: flick.t.shotTitle; subtitle: flick.t.shotSubtitle }
                Row {
                    width: parent.width
                    spacing: 8
                    ToolField {
                        objectName: "shotUrl"
                        width: parent.width - shot.width - 8
                        placeholderText: flick.t.shotHint
                        text: flick.vm.url
                        onEdited: function(text) { flick.vm.url = text }
                        onAccepted: flick.vm.capture()
                    }
                    ToolBusyButton { id: shot; objectName: "shotButton"; text: flick.t.shotButton; busy: flick.vm.busy; onClicked: flick.vm.capture() }
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    Text { height: 26; verticalAlignment: Text.AlignVCenter; text: flick.t.shotViewport; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                    Repeater {
                        model: flick.vm.viewports
                        delegate: Rectangle {
                            required property string modelData
                            readonly property bool chosen: flick.vm.viewport === modelData
                            width: chip.implicitWidth + 18; height: 26; radius: AppTheme.controlRadius
                            color: chosen ? AppTheme.accent : AppTheme.chipBackground
                            Text { id: chip; anchors.centerIn: parent; text: parent.modelData; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: parent.chosen ? AppTheme.onAccent : AppTheme.textBody }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: flick.vm.viewport = parent.modelData }
                        }
                    }
                    Rectangle {
                        width: full.implicitWidth + 18; height: 26; radius: AppTheme.controlRadius
                        color: flick.vm.fullPage ? AppTheme.accent : AppTheme.chipBackground
                        Text { id: full; anchors.centerIn: parent; text: flick.t.shotFullPage; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: flick.vm.fullPage ? AppTheme.onAccent : AppTheme.textBody }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: flick.vm.fullPage = !flick.vm.fullPage }
                    }
                }
                // The result: the PNG with open and folder, or the failure with a retry.
                Rectangle {
                    visible: !flick.vm.busy && (flick.vm.output !== "" || flick.vm.error !== "")
                    width: parent.width
                    height: visible ? result.height + 24 : 0
                    radius: AppTheme.cardRadius
                    color: AppTheme.surface
                    border.color: flick.vm.error !== "" ? AppTheme.errorIcon : AppTheme.border
                    Row {
                        id: result
                        x: 12; y: 12
                        width: parent.width - 24
                        spacing: 10
                        // The top of the page, framed: a white page must not vanish into the card.
                        Rectangle {
                            id: preview
                            width: 128; height: 80
                            visible: flick.vm.output !== ""
                            color: AppTheme.surface
                            border.width: 1; border.color: AppTheme.border
                            Image {
                                anchors.fill: parent; anchors.margins: 1
                                source: preview.visible ? "file://" + flick.vm.output : ""
                                cache: false
                                fillMode: Image.PreserveAspectCrop
                                verticalAlignment: Image.AlignTop
                                sourceSize.width: 252
                            }
                        }
                        Column {
                            width: parent.width - (preview.visible ? preview.width + 10 : 0)
                            spacing: 4
                            Text { text: flick.vm.error !== "" ? flick.t.shotFailedTitle : flick.t.shotTitle; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: flick.vm.error !== "" ? AppTheme.errorIcon : AppTheme.textPrimary }
                            Text { width: parent.width; elide: Text.ElideMiddle; text: flick.vm.shotUrl; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                            Text { visible: flick.vm.output !== ""; width: parent.width; elide: Text.ElideMiddle; text: flick.vm.output; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                            Text { visible: flick.vm.output !== ""; text: flick.t.shotDone; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.capsuleSuccess }
                            Text { visible: flick.vm.error !== ""; width: parent.width; wrapMode: Text.Wrap; text: flick.vm.error; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.errorIcon }
                            Row {
                                spacing: 6
                                ToolTextButton { text: flick.t.dlRetry; onClicked: flick.vm.capture() }
                                ToolTextButton { visible: flick.vm.output !== ""; text: flick.t.dlOpen; onClicked: flick.vm.open() }
                                ToolTextButton { visible: flick.vm.output !== ""; text: flick.t.dlFolder; onClicked: flick.vm.reveal() }
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: flick.t.shotFooter
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint
                }
            }
        }
    }
}
