import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The sidebar: 220 units wide, 72 collapsed (over 200 ms); the logo, the six entries and the
// user block. Collapsed, labels become tooltips.
Item {
    id: holder
    property var frame: null
    width: holder.frame && holder.frame.sidebarCollapsed ? 72 : 220
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    Loader {
        anchors.fill: parent
        active: holder.frame !== null
        sourceComponent: Component {
            Rectangle {
                id: side
                objectName: "workbenchSidebar"
                readonly property var frame: holder.frame
                readonly property bool collapsed: frame.sidebarCollapsed
                color: AppTheme.surface
                clip: true

                Item {
                    id: logo
                    width: parent.width; height: 64
                    Rectangle {
                        id: mark
                        x: side.collapsed ? (side.width - width) / 2 : 18
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32; height: 32; radius: 9
                        color: AppTheme.accent
                        Text { anchors.centerIn: parent; text: side.frame.text("brandName").charAt(0); color: AppTheme.onAccent; font.pixelSize: 16; font.bold: true }
                    }
                    Column {
                        visible: !side.collapsed
                        anchors.left: mark.right; anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        Text { text: side.frame.text("brandName"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
                        Text { text: side.frame.text("brandLine"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint }
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        ToolTip.visible: side.collapsed && containsMouse
                        ToolTip.text: side.frame.text("brandTooltip")
                    }
                }

                Column {
                    anchors.top: logo.bottom; anchors.topMargin: 8
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: side.frame.navEntries
                        delegate: Rectangle {
                            id: entry
                            required property var modelData
                            readonly property bool selected: side.frame.pageIndex === modelData.index
                            objectName: "workbenchNav" + modelData.index
                            x: 10; width: side.width - 20; height: 40
                            radius: AppTheme.controlRadius
                            color: selected ? AppTheme.selectedWash : (area.containsMouse ? AppTheme.sidebarHover : "transparent")
                            Rectangle {
                                visible: !side.collapsed
                                x: 0; anchors.verticalCenter: parent.verticalCenter
                                width: 3; height: entry.selected ? 18 : 0
                                radius: 1.5
                                color: AppTheme.accent
                                Behavior on height { NumberAnimation { duration: 140 } }
                            }
                            LauncherIcon {
                                id: icon
                                name: entry.modelData.icon
                                color: entry.selected ? AppTheme.accent : AppTheme.iconMuted
                                x: side.collapsed ? (entry.width - width) / 2 : 14
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                visible: !side.collapsed
                                anchors.left: icon.right; anchors.leftMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.label
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle
                                font.bold: entry.selected
                                color: entry.selected ? AppTheme.accent : AppTheme.textBody
                            }
                            Rectangle {
                                visible: entry.selected && !side.collapsed
                                anchors.right: parent.right; anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6; height: 6; radius: 3
                                color: AppTheme.accent
                            }
                            MouseArea {
                                id: area
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: side.frame.selectPage(entry.modelData.index)
                                ToolTip.visible: side.collapsed && containsMouse
                                ToolTip.text: entry.modelData.label
                            }
                        }
                    }
                }

                Item {
                    anchors.bottom: parent.bottom
                    width: parent.width; height: 60
                    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                    Rectangle {
                        id: avatar
                        x: side.collapsed ? (side.width - width) / 2 : 18
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30; height: 30; radius: 15
                        color: AppTheme.chipBackground
                        Text { anchors.centerIn: parent; text: side.frame.text("brandName").charAt(0); color: AppTheme.accent; font.pixelSize: 13 }
                    }
                    Text {
                        visible: !side.collapsed
                        anchors.left: avatar.right; anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: side.frame.text("userName")
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                        color: AppTheme.textBody
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        ToolTip.visible: side.collapsed && containsMouse
                        ToolTip.text: side.frame.text("userName")
                    }
                }

                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppTheme.divider }
            }
        }
    }
}
