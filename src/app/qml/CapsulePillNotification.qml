import QtQuick
import Kestrova

// A notification: a dot, the title and one line of text.
Item {
    id: notification

    property CapsuleContent content: null

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: notification.content !== null
        sourceComponent: Component {
            Row {
                spacing: 10
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    anchors.verticalCenter: parent.verticalCenter
                    color: notification.content.success ? AppTheme.accent : AppTheme.capsuleCyan
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        text: notification.content.notifyTitle
                        color: AppTheme.capsuleTextDim
                        font.pixelSize: 11
                    }
                    Text {
                        width: 280
                        text: notification.content.notifyText
                        color: AppTheme.capsuleText
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
