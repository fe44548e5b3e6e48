import QtQuick
import QtQuick.Shapes
import Kestrova
import "CapsuleOutline.js" as Outline

// The grown capsule: a reply to read or a confirmation to answer. It takes presses for itself;
// only its own controls act on them.
Item {
    id: card

    property CapsuleProcessShellModel shell: null

    width: 420
    height: 520
    focus: visible
    Keys.onEscapePressed: if (shell) shell.escapePressed()

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: card.shell !== null
        sourceComponent: Component {
            Item {
                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        fillColor: AppTheme.capsulePanel
                        strokeWidth: 2
                        strokeColor: card.shell.content.streaming ? AppTheme.capsuleCyan
                                                                  : AppTheme.capsuleOutline
                        PathSvg {
                            path: Outline.path(card.width, card.height, 1,
                                               card.shell.shapes.radiusTop,
                                               card.shell.shapes.radiusBottom)
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                }
                Loader {
                    anchors.fill: parent
                    active: card.visible
                    sourceComponent: card.shell.card.kind === "confirm" ? confirmCard : answerCard
                }
            }
        }
    }

    Component {
        id: answerCard
        CapsuleAnswerCard { shell: card.shell }
    }
    Component {
        id: confirmCard
        CapsuleConfirmCard { shell: card.shell }
    }
}
