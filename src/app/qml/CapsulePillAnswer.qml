import QtQuick
import Kestrova

// A reply waiting to be read: the outcome's tick (the spinner while it still arrives) and the
// reply's first line; a press opens the card.
Item {
    id: answer

    property CapsuleContent content: null
    property real flow: 0

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: answer.content !== null
        sourceComponent: Component {
            Row {
                spacing: 10
                Item {
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    CapsuleBadge {
                        visible: !answer.content.streaming
                    }
                    CapsuleSpinner {
                        visible: answer.content.streaming
                        size: 20
                        flow: answer.flow
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 250
                    text: answer.content.answerLine
                    color: AppTheme.capsuleText
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "›"
                    color: AppTheme.capsuleTextDim
                    font.pixelSize: 18
                }
            }
        }
    }
}
