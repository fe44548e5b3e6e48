import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The settings page: the device card, then the groups of switch, choice, field and action
// rows that `page` (SettingsPage) lists, and its dialog over the page.
Item {
    id: holder
    property var frame: null
    property var page: null
    Loader {
        anchors.fill: parent
        active: holder.frame !== null && holder.page !== null
        sourceComponent: Component {
            Item {
                id: body
                objectName: "workbenchSettings"
                readonly property var frame: holder.frame
                readonly property var page: holder.page

                Flickable {
                    id: flick
                    anchors.fill: parent
                    contentHeight: column.height + 40
                    clip: true
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: column
                        x: 20; y: 20
                        width: flick.width - 40
                        spacing: 12

                        Text {
                            text: body.frame.text("settingsHeading")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true
                            color: AppTheme.textPrimary
                        }

                        // The device card: its buttons do nothing in this version.
                        Rectangle {
                            width: parent.width; height: device.height + 32
                            radius: AppTheme.cardRadius
                            color: AppTheme.surface; border.color: AppTheme.border
                            Column {
                                id: device
                                x: 16; y: 16
                                width: parent.width - 32
                                spacing: 8
                                Row {
                                    spacing: 10
                                    LauncherIcon { name: "app"; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                                    Column {
                                        Text { text: body.frame.text("deviceTitle"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true; color: AppTheme.textPrimary }
                                        Text { text: body.frame.text("deviceLine"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                                    }
                                }
                                Row {
                                    spacing: 8
                                    ToolTextButton { text: body.frame.text("deviceScan") }
                                    ToolTextButton { text: body.frame.text("deviceNearby") }
                                    ToolTextButton { text: body.frame.text("deviceManual") }
                                }
                                Text { text: body.frame.text("deviceNone"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textFaint }
                            }
                        }

                        Repeater {
                            model: body.page.groups
                            delegate: Column {
                                id: group
                                required property var modelData
                                width: column.width
                                spacing: 6
                                Text {
                                    text: group.modelData.title
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; font.bold: true
                                    color: AppTheme.textMuted
                                }
                                Rectangle {
                                    width: parent.width; height: rows.height
                                    radius: AppTheme.cardRadius
                                    color: AppTheme.surface; border.color: AppTheme.border
                                    clip: true
                                    Column {
                                        id: rows
                                        width: parent.width
                                        Repeater {
                                            model: group.modelData.rows
                                            delegate: WorkbenchSettingsRow {
                                                required property var modelData
                                                rowData: modelData
                                                width: rows.width
                                                page: body.page
                                                frame: body.frame
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                WorkbenchSettingsDialog {
                    anchors.fill: parent
                    visible: body.page.dialog.kind !== undefined
                    frame: body.frame
                    page: body.page
                    z: 5
                }
            }
        }
    }
}
