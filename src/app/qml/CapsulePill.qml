import QtQuick
import QtQuick.Shapes
import Kestrova
import "CapsuleOutline.js" as Outline

// The open capsule: a dark panel whose corners follow the shape machine's morph, the working
// sweep while something runs, and the content the model puts first.
Item {
    id: pill

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleShapeMachine shapes: shell ? shell.shapes : null
    readonly property CapsuleContent content: shell ? shell.content : null
    // 0..1 of the flow cycle, and of the breathing (peaking once per cycle).
    property real flow: 0
    property real breath: 0

    readonly property bool busy: content !== null
                                 && (content.executing || content.playing || content.streaming)

    // Fades the pill in as it opens.
    function enter() {
        entrance.restart()
    }

    width: 340
    height: 56

    NumberAnimation {
        id: entrance
        target: pill
        property: "opacity"
        from: 0
        to: 1
        duration: 240
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1, 1]
    }

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: pill.shell !== null
        sourceComponent: Component {
            Item {
                id: frame

                readonly property real radiusTop: pill.shapes.radiusTop
                readonly property real radiusBottom: pill.shapes.radiusBottom

                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        fillColor: AppTheme.capsulePanel
                        strokeWidth: 2
                        strokeColor: pill.busy ? AppTheme.capsuleCyan
                                   : pill.shapes.hovered ? AppTheme.accent : AppTheme.capsuleOutline
                        PathSvg {
                            path: Outline.path(pill.width, pill.height, 1, frame.radiusTop,
                                               frame.radiusBottom)
                        }
                    }
                }
                // The working sweep: a thin ring whose colours turn once per flow cycle.
                Shape {
                    anchors.fill: parent
                    visible: pill.busy
                    antialiasing: true
                    ShapePath {
                        strokeWidth: -1
                        fillRule: ShapePath.OddEvenFill
                        fillGradient: ConicalGradient {
                            centerX: pill.width / 2
                            centerY: pill.height / 2
                            angle: -360 * pill.flow
                            GradientStop { position: 0.0; color: AppTheme.capsuleCyan }
                            GradientStop { position: 0.35; color: "transparent" }
                            GradientStop { position: 0.65; color: "transparent" }
                            GradientStop { position: 1.0; color: AppTheme.capsuleIndigo }
                        }
                        PathSvg {
                            path: Outline.path(pill.width, pill.height, 0, frame.radiusTop,
                                               frame.radiusBottom) + " "
                                  + Outline.path(pill.width, pill.height, 1.5, frame.radiusTop,
                                                 frame.radiusBottom)
                        }
                    }
                }

                // A press where no control takes it folds the capsule back into the line.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onPressed: pill.shell.pressedOnPill()
                }

                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 14
                    sourceComponent: {
                        switch (pill.content.pillContent) {
                        case "executing": return executingContent
                        case "answer": return answerContent
                        case "status": return statusContent
                        case "playing": return playingContent
                        case "voice": return voiceContent
                        case "recording": return recordingContent
                        case "notification": return notificationContent
                        default: return overviewContent
                        }
                    }
                }
            }
        }
    }

    Component {
        id: answerContent
        CapsulePillAnswer { content: pill.content; flow: pill.flow }
    }
    Component {
        id: executingContent
        CapsulePillExecuting { content: pill.content; flow: pill.flow }
    }
    Component {
        id: statusContent
        CapsulePillStatus {
            content: pill.content
            hovered: pill.shapes !== null && pill.shapes.hovered
        }
    }
    Component {
        id: playingContent
        CapsulePillMusic { shell: pill.shell }
    }
    Component {
        id: voiceContent
        CapsulePillVoice { shell: pill.shell; breath: pill.breath }
    }
    Component {
        id: recordingContent
        CapsulePillRecording { shell: pill.shell; breath: pill.breath }
    }
    Component {
        id: notificationContent
        CapsulePillNotification { content: pill.content }
    }
    Component {
        id: overviewContent
        CapsulePillOverview { content: pill.content; shell: pill.shell }
    }
}
