import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The 44-unit title bar: brand mark, the page's label, the "本地执行" badge, and minimise,
// maximise/restore and close on the right. Its empty part drags the window, a double click
// maximises, a secondary click opens the menu.
Item {
    id: holder
    property var frame: null
    height: 44
    Loader {
        anchors.fill: parent
        active: holder.frame !== null
        sourceComponent: Component {
            Rectangle {
                id: bar
                objectName: "workbenchTitleBar"
                readonly property var frame: holder.frame
                height: 44
                color: AppTheme.surface

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressed: mouse => {
                        if (mouse.button === Qt.LeftButton)
                            bar.Window.window.startSystemMove()
                    }
                    onDoubleClicked: mouse => {
                        if (mouse.button === Qt.LeftButton)
                            bar.frame.toggleMaximize()
                    }
                    onClicked: mouse => {
                        if (mouse.button === Qt.RightButton)
                            menu.popup()
                    }
                }

                Row {
                    anchors.left: parent.left; anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Rectangle {
                        width: 22; height: 22; radius: 6
                        color: AppTheme.accent
                        Text { anchors.centerIn: parent; text: bar.frame.text("brandName").charAt(0); color: AppTheme.onAccent; font.pixelSize: 12; font.bold: true }
                    }
                    Text {
                        objectName: "workbenchTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: bar.frame.pageLabel
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true
                        color: AppTheme.textPrimary
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20; width: badgeText.implicitWidth + 14; radius: 10
                        color: AppTheme.selectedWash
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: bar.frame.text("localBadge")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.accent
                        }
                    }
                }

                Row {
                    anchors.right: parent.right
                    height: parent.height
                    component CaptionButton: Rectangle {
                        property string glyph
                        signal activated()
                        width: 42; height: 44
                        color: area.containsMouse ? AppTheme.controlHover : "transparent"
                        Text { anchors.centerIn: parent; text: parent.glyph; color: AppTheme.textBody; font.pixelSize: 14 }
                        MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: parent.activated() }
                    }
                    CaptionButton { objectName: "workbenchMinimize"; glyph: "—"; onActivated: bar.frame.minimize() }
                    CaptionButton { objectName: "workbenchMaximize"; glyph: bar.frame.maximised ? "❐" : "☐"; onActivated: bar.frame.toggleMaximize() }
                    CaptionButton { objectName: "workbenchClose"; glyph: "✕"; onActivated: bar.frame.backToCapsule() }
                }

                Menu {
                    id: menu
                    Repeater {
                        model: bar.frame.menuEntries
                        delegate: MenuItem {
                            required property var modelData
                            text: modelData.label
                            enabled: modelData.value !== ""
                            height: modelData.value === "" ? 9 : implicitHeight
                            onTriggered: bar.frame.runMenu(modelData.value)
                        }
                    }
                }

                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
            }
        }
    }
}
