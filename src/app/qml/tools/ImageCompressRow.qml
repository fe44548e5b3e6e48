import QtQuick
import Kestrova

// One image of the compressor: thumbnail (the result once there is one), name, sizes before →
// after, its state in its colour, and open / folder for a result.
Rectangle {
    id: row
    property var entry: ({})
    signal openClicked()
    signal folderClicked()
    implicitHeight: 64
    radius: AppTheme.controlRadius
    color: AppTheme.surfaceSubtle
    border.color: AppTheme.border

    Image {
        id: thumb
        x: 8; anchors.verticalCenter: parent.verticalCenter
        width: 48; height: 48
        source: row.entry.thumb || ""
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: 96; sourceSize.height: 96
        asynchronous: true
        cache: false
    }
    LauncherIcon { visible: !row.entry.thumb || thumb.status === Image.Error; anchors.centerIn: thumb; name: "image"; color: AppTheme.errorIcon }
    Column {
        anchors.left: thumb.right; anchors.leftMargin: 10
        anchors.right: actions.left; anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { width: parent.width; elide: Text.ElideMiddle; text: row.entry.name || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
        Text { text: row.entry.sizeLine || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
        Text {
            objectName: "compressStatus"
            visible: text !== ""
            width: parent.width; elide: Text.ElideRight
            text: row.entry.statusText || ""
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: row.entry.state === "done"
            color: row.entry.state === "waiting" || !row.entry.statusColor ? AppTheme.textMuted : row.entry.statusColor
        }
    }
    Row {
        id: actions
        anchors.right: parent.right; anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        visible: row.entry.hasResult === true
        ToolTextButton { text: row.entry.openText || ""; onClicked: row.openClicked() }
        ToolTextButton { text: row.entry.folderText || ""; onClicked: row.folderClicked() }
    }
}
