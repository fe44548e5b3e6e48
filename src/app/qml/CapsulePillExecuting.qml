import QtQuick
import Kestrova

// Work in progress: the spinner and what is being done.
Item {
    id: executing

    property CapsuleContent content: null
    property real flow: 0

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: executing.content !== null
        sourceComponent: Component {
            Row {
                spacing: 10
                CapsuleSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    flow: executing.flow
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 270
                    text: executing.content.executingText
                    color: AppTheme.capsuleText
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
