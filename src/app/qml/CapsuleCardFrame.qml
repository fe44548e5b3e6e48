import QtQuick
import QtQuick.Shapes
import Kestrova
import "CapsuleOutline.js" as Outline

// The grown capsule: a reply to read or a confirmation to answer. It takes presses for itself;
// only its own controls act on them.
Item {
    id: cardFrame

    property CapsuleProcessShellModel shell: null

    width: 420
    height: 520
    focus: visible
    Keys.onEscapePressed: if (shell) shell.escapePressed()

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: cardFrame.shell !== null
        sourceComponent: Component {
            Item {
                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        fillColor: AppTheme.capsulePanel
                        strokeWidth: 2
                        strokeColor: cardFrame.shell.content.streaming ? AppTheme.capsuleCyan
                                                                  : AppTheme.capsuleOutline
                        PathSvg {
                            path: Outline.path(cardFrame.width, cardFrame.height, 1,
                                               cardFrame.shell.shapes.radiusTop,
                                               cardFrame.shell.shapes.radiusBottom)
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                }
                Loader {
                    anchors.fill: parent
                    active: cardFrame.visible
                    sourceComponent: cardFrame.shell.card.kind === "confirm" ? confirmCard : answerCard
                }
            }
        }
    }

    Component {
        id: answerCard
        CapsuleAnswerCard { shell: cardFrame.shell }
    }
    Component {
        id: confirmCard
        CapsuleConfirmCard { shell: cardFrame.shell }
    }
}
