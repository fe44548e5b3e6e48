import QtQuick
import Kestrova

// The file rows of the document tools: one row per chosen file (name, size, folder, a cross
// that removes it) and a last row "点击选择文件". `files`: PickedFile maps.
Column {
    id: rows
    property var files: []
    signal pick()
    signal remove(int index)
    spacing: 6

    Repeater {
        model: rows.files
        delegate: Rectangle {
            required property var modelData
            required property int index
            width: rows.width
            height: 44
            radius: AppTheme.controlRadius
            color: AppTheme.surfaceSubtle
            border.color: AppTheme.border
            LauncherIcon { id: fileIcon; x: 12; anchors.verticalCenter: parent.verticalCenter; name: "file"; color: AppTheme.accent }
            Column {
                anchors.left: fileIcon.right; anchors.leftMargin: 10
                anchors.right: cross.left; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                Text { width: parent.width; elide: Text.ElideMiddle; text: modelData.name; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
                Text { width: parent.width; elide: Text.ElideMiddle; text: modelData.sizeText + "  " + modelData.path; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
            }
            LauncherIcon {
                id: cross
                anchors.right: parent.right; anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12; name: "close"; color: AppTheme.textMuted; lineWidth: 2.2
                MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: rows.remove(index) }
            }
        }
    }

    Rectangle {
        width: rows.width
        height: 44
        radius: AppTheme.controlRadius
        color: pickHover.containsMouse ? AppTheme.rowHover : AppTheme.surface
        border.color: pickHover.containsMouse ? AppTheme.accent : AppTheme.border
        Row {
            anchors.centerIn: parent
            spacing: 8
            LauncherIcon { anchors.verticalCenter: parent.verticalCenter; name: "folder"; color: AppTheme.iconMuted }
            Text { anchors.verticalCenter: parent.verticalCenter; text: texts.filePickHint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textMuted }
        }
        MouseArea { id: pickHover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: rows.pick() }
    }
}
