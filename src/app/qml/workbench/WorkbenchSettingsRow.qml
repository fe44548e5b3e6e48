import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// One settings row: icon and title, then a switch, a drop-down, a text field (with the
// address presets) or a chevron, as the row's kind says.
Item {
    id: holder
    property var rowData: null
    property var page: null
    property var frame: null
    objectName: rowData ? "settingsRow_" + rowData.id : "settingsRow"
    height: 52
    Loader {
        anchors.fill: parent
        active: holder.rowData !== null && holder.page !== null && holder.frame !== null
        sourceComponent: Component {
            Rectangle {
                id: row
                readonly property var rowData: holder.rowData
                readonly property var page: holder.page
                readonly property var frame: holder.frame
                readonly property string kind: rowData.kind
                color: actionArea.containsMouse ? AppTheme.controlHover : "transparent"

                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.border; opacity: 0.6 }

                MouseArea {
                    id: actionArea
                    anchors.fill: parent
                    enabled: row.kind === "action"
                    hoverEnabled: enabled
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: row.page.runAction(row.rowData.id)
                }

                LauncherIcon {
                    id: icon
                    x: 16; anchors.verticalCenter: parent.verticalCenter
                    name: row.rowData.icon
                    color: AppTheme.accent
                }
                Text {
                    id: title
                    anchors.left: icon.right; anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 180
                    elide: Text.ElideRight
                    text: row.rowData.title
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle
                    color: AppTheme.textPrimary
                }

                Switch {
                    visible: row.kind === "switch"
                    anchors.right: parent.right; anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    checked: row.rowData.value === true
                    onToggled: row.page.setSwitch(row.rowData.id, checked)
                }

                ComboBox {
                    visible: row.kind === "choice"
                    anchors.right: parent.right; anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 160; height: 32
                    model: row.rowData.options || []
                    currentIndex: (row.rowData.options || []).indexOf(row.rowData.value)
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    indicator: LauncherIcon { x: parent.width - width - 8; anchors.verticalCenter: parent.verticalCenter; name: "chevron"; rotation: 90; color: AppTheme.iconMuted }
                    onActivated: index => row.page.choose(row.rowData.id, row.rowData.options[index])
                }

                Row {
                    visible: row.kind === "field"
                    anchors.left: title.right; anchors.leftMargin: 12
                    anchors.right: parent.right; anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    TextField {
                        id: field
                        objectName: "settingsField_" + row.rowData.id
                        width: parent.width - (presets.visible ? presets.width + 8 : 0) - apply.width - 8
                        height: 32
                        text: row.rowData.value || ""
                        placeholderText: row.rowData.id === "ai_base_url" ? row.frame.text("baseUrlHint") : row.frame.text("modelHint")
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                        selectByMouse: true
                        onAccepted: apply.clicked()
                    }
                    ToolTextButton {
                        id: apply
                        text: row.frame.text("apply")
                        onClicked: {
                            if (row.rowData.id === "ai_base_url")
                                row.page.setBaseUrl(field.text)
                            else
                                row.page.setModelName(field.text)
                            field.text = Qt.binding(() => row.rowData.value || "")
                        }
                    }
                    ComboBox {
                        id: presets
                        objectName: "settingsPresets"
                        visible: row.rowData.id === "ai_base_url"
                        width: 150; height: 32
                        displayText: row.frame.text("presets")
                        model: row.page.presets
                        textRole: "label"
                        indicator: LauncherIcon { x: parent.width - width - 8; anchors.verticalCenter: parent.verticalCenter; name: "chevron"; rotation: 90; color: AppTheme.iconMuted }
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                        onActivated: index => row.page.setBaseUrl(row.page.presets[index].url)
                    }
                }

                Row {
                    visible: row.kind === "action"
                    anchors.right: parent.right; anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text {
                        visible: (row.rowData.detail || "") !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.rowData.detail || ""
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                        color: AppTheme.textMuted
                    }
                    LauncherIcon { name: "chevron"; color: AppTheme.iconMuted; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
    }
}
