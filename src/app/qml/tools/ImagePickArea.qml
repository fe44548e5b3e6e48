import QtQuick
import Kestrova

// The image pick area of the image tools: "点击选择图片" while empty, else 48×48 thumbnails with
// name and size, each with a small red cross when `removable`. `images`: PickedFile maps with
// `thumb` (empty for a file that is no readable picture).
// Files dropped on it arrive as their URLs through `dropped`.
Rectangle {
    id: area
    property var images: []
    property bool removable: true
    signal pick()
    signal remove(int index)
    signal dropped(var urls)
    implicitHeight: images.length === 0 ? 120 : thumbs.height + 24
    radius: AppTheme.fieldRadius
    color: AppTheme.surface
    border.color: hover.containsMouse || drop.containsDrag ? AppTheme.accent : AppTheme.border

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: function(event) {
            if (event.hasUrls) { area.dropped(event.urls); event.acceptProposedAction() }
        }
    }

    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: area.pick() }

    Column {
        visible: area.images.length === 0
        anchors.centerIn: parent
        spacing: 8
        LauncherIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 28; height: 28; name: "image"; color: AppTheme.iconMuted }
        Text { text: texts.imagePickHint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textMuted }
    }

    Flow {
        id: thumbs
        visible: area.images.length > 0
        x: 12; y: 12
        width: area.width - 24
        spacing: 12
        Repeater {
            model: area.images
            delegate: Column {
                required property var modelData
                required property int index
                width: 72
                spacing: 2
                Item {
                    width: 48; height: 48
                    anchors.horizontalCenter: parent.horizontalCenter
                    Image {
                        id: thumb
                        anchors.fill: parent
                        // Empty for a file that is no readable picture.
                        source: modelData.thumb || ""
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 96; sourceSize.height: 96
                        asynchronous: true
                    }
                    LauncherIcon { visible: !modelData.thumb || thumb.status === Image.Error; anchors.centerIn: parent; name: "image"; color: AppTheme.errorIcon }
                    Rectangle {
                        visible: area.removable
                        width: 16; height: 16; radius: 8
                        x: parent.width - 10; y: -6
                        color: AppTheme.errorIcon
                        LauncherIcon { anchors.centerIn: parent; width: 10; height: 10; name: "close"; color: AppTheme.onAccent; lineWidth: 2.4 }
                        MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: area.remove(index) }
                    }
                }
                Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle; text: modelData.name; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textBody }
                Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: modelData.sizeText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
            }
        }
    }
}
