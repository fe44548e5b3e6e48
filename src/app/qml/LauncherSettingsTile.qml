import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// One row of the launcher's settings page: a group header, or a tile with icon, title, an
// optional second line and its control (switch, chevron, or the blue "修改" of a hotkey).
Item {
    id: tile
    property var row: ({})
    property var t: ({})
    signal toggled()
    signal opened()
    readonly property bool isGroup: row.kind === "group"
    readonly property bool active: row.enabled !== false
    height: isGroup ? 30 : (row.subtitle ? 54 : 44)
    opacity: active ? 1 : 0.55

    Row {
        visible: tile.isGroup
        anchors.left: parent.left; anchors.leftMargin: 4
        anchors.bottom: parent.bottom; anchors.bottomMargin: 6
        spacing: 6
        LauncherIcon { width: 14; height: 14; name: tile.row.icon || ""; color: AppTheme.textFaint; anchors.verticalCenter: parent.verticalCenter }
        Text { text: tile.row.title || ""; color: AppTheme.textFaint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; anchors.verticalCenter: parent.verticalCenter }
    }

    Rectangle {
        visible: !tile.isGroup
        anchors.fill: parent
        anchors.topMargin: 2; anchors.bottomMargin: 2
        radius: AppTheme.controlRadius
        color: hover.hovered && tile.active ? AppTheme.rowHover : AppTheme.surface
        border.color: tile.row.recording ? AppTheme.accent : AppTheme.border
        HoverHandler { id: hover }
        MouseArea {
            anchors.fill: parent
            enabled: tile.active
            onClicked: tile.row.kind === "switch" ? tile.toggled() : tile.opened()
        }
        LauncherIcon {
            id: glyph
            x: 12; anchors.verticalCenter: parent.verticalCenter
            width: 18; height: 18; name: tile.row.icon || ""; color: AppTheme.iconMuted
        }
        Column {
            anchors.left: glyph.right; anchors.leftMargin: 10
            anchors.right: control.left; anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { width: parent.width; elide: Text.ElideRight; text: tile.row.title || ""; color: AppTheme.textPrimary; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody }
            Text {
                width: parent.width; elide: Text.ElideRight
                visible: text !== ""
                text: tile.row.recording ? (tile.t.hkRecording || "") : (tile.row.subtitle || "")
                color: tile.row.recording ? AppTheme.accent : AppTheme.textMuted
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
            }
        }
        Item {
            id: control
            anchors.right: parent.right; anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: tile.row.kind === "hotkey" ? hotkeyLine.implicitWidth : (tile.row.kind === "switch" ? 38 : 16)
            height: 22
            // Switch
            Rectangle {
                visible: tile.row.kind === "switch"
                objectName: "switch_" + (tile.row.key || "")
                anchors.fill: parent
                radius: height / 2
                color: tile.row.checked ? AppTheme.accent : AppTheme.controlHover
                Rectangle {
                    width: 18; height: 18; radius: 9
                    y: 2; x: tile.row.checked ? parent.width - width - 2 : 2
                    color: AppTheme.surface
                    Behavior on x { NumberAnimation { duration: 120 } }
                }
            }
            // Chevron
            LauncherIcon {
                visible: tile.row.kind === "chevron"
                anchors.centerIn: parent
                width: 14; height: 14; name: "chevron"; color: AppTheme.iconChevron
            }
            // Hotkey: its state and "修改"
            Row {
                id: hotkeyLine
                visible: tile.row.kind === "hotkey"
                anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    visible: (tile.row.state || "") !== ""
                    objectName: "hotkeyState_" + (tile.row.key || "")
                    text: tile.row.state || ""
                    color: tile.row.taken === true ? AppTheme.dangerText : AppTheme.textMuted
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: (tile.t.hkChange || "")
                    color: AppTheme.accent
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
