import QtQuick
import Kestrova

// The outcome of a task: a round badge (tick or cross) and the status text.
Item {
    id: statusPiece

    property CapsuleContent content: null

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: statusPiece.content !== null
        sourceComponent: Component {
            Row {
                spacing: 10
                CapsuleBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    success: statusPiece.content.success
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 268
                    text: statusPiece.content.statusLine
                    color: AppTheme.capsuleText
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
