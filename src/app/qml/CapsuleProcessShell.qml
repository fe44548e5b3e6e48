import QtQuick
import QtQuick.Shapes
import Kestrova

// The capsule bar: a thin line at rest, a pill with the current content. All decisions are the
// model's; this file draws them and runs the purely visual animations.
Item {
    id: root

    // Handed in by the capsule process's owner; without it there is nothing to draw.
    property CapsuleProcessShellModel shell: null

    Loader {
        anchors.fill: parent
        active: root.shell !== null
        sourceComponent: barView
        // A focus scope: the open card takes Escape through it.
        focus: true
    }

    Component {
        id: barView

        Item {
            id: view

            readonly property CapsuleShapeMachine shapes: root.shell.shapes
            readonly property CapsuleContent content: root.shell.content

            readonly property color indigo: AppTheme.capsuleIndigo
            readonly property color cyan: AppTheme.capsuleCyan
            readonly property color accent: AppTheme.accent
            readonly property color panel: AppTheme.capsulePanel

            property real flow: 0
            property real breathing: 0
            // 0..1, peaks once per breathing cycle.
            readonly property real breath: 0.5 + 0.5 * Math.sin(2 * Math.PI * breathing)

            Connections {
                target: view.shapes
                function onEntranceRequested() { entrance.restart() }
            }

            NumberAnimation on flow {
                from: 0
                to: 1
                duration: 1800
                loops: Animation.Infinite
                running: view.shapes.flowRunning
            }
            NumberAnimation on breathing {
                from: 0
                to: 1
                duration: 3200
                loops: Animation.Infinite
                running: view.shapes.breathingRunning
            }

            // The whole capsule is one hover region that never takes a click from what lies
            // below it.
            HoverHandler {
                onHoveredChanged: hovered ? root.shell.pointerEntered() : root.shell.pointerExited()
            }

            // ---- line ------------------------------------------------------------------------
            Item {
                id: line
                objectName: "capsuleLine"
                visible: !view.shapes.isPill
                width: 138
                height: 23
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter

                Rectangle {
                    id: glow
                    width: 46
                    height: 46
                    radius: 23
                    x: bar.x + bar.width / 2 - width / 2
                    y: bar.y + bar.height / 2 - height / 2
                    scale: 0.9 + 0.5 * view.breath
                    opacity: 0.10 + 0.18 * view.breath
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: view.cyan }
                        GradientStop { position: 1.0; color: "transparent" }
                    }
                }
                Rectangle {
                    id: bar
                    width: parent.width
                    height: 4
                    radius: 2
                    y: 2
                    opacity: 0.75 + 0.25 * view.breath
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: view.indigo }
                        GradientStop { position: 1.0; color: view.cyan }
                    }
                }
                Rectangle {
                    width: 4
                    height: 4
                    radius: 2
                    color: view.cyan
                    x: parent.width - 12
                    y: bar.y + bar.height + 3
                }
                Row {
                    visible: view.content.lineShowsTemperature
                    spacing: 2
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    y: bar.y + bar.height + 1
                    Text { text: "☀"; color: AppTheme.capsuleSun; font.pixelSize: 11 }
                    Text { text: view.content.temperatureText; color: AppTheme.capsuleText; font.pixelSize: 11 }
                    TapHandler { onTapped: root.shell.temperatureClicked() }
                }
            }

            // ---- pill ------------------------------------------------------------------------
            Item {
                id: pill
                objectName: "capsulePill"
                visible: view.shapes.isPill
                width: 340
                height: 56
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter

                readonly property bool busy: view.content.executing || view.content.playing
                                             || view.content.streaming
                readonly property real radiusTop: view.shapes.radiusTop
                readonly property real radiusBottom: view.shapes.radiusBottom

                // Rounded rectangle with its own top and bottom corner radii, inset by `d`.
                function outline(d, rt, rb) {
                    const w = width - 2 * d, h = height - 2 * d
                    const t = Math.max(0, rt - d), b = Math.max(0, rb - d)
                    return "M " + (d + t) + " " + d
                         + " L " + (d + w - t) + " " + d
                         + " A " + t + " " + t + " 0 0 1 " + (d + w) + " " + (d + t)
                         + " L " + (d + w) + " " + (d + h - b)
                         + " A " + b + " " + b + " 0 0 1 " + (d + w - b) + " " + (d + h)
                         + " L " + (d + b) + " " + (d + h)
                         + " A " + b + " " + b + " 0 0 1 " + d + " " + (d + h - b)
                         + " L " + d + " " + (d + t)
                         + " A " + t + " " + t + " 0 0 1 " + (d + t) + " " + d + " Z"
                }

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

                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        fillColor: view.panel
                        strokeWidth: 2
                        strokeColor: pill.busy ? view.cyan
                                   : view.shapes.hovered ? view.accent : AppTheme.capsuleOutline
                        PathSvg { path: pill.outline(1, pill.radiusTop, pill.radiusBottom) }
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
                            angle: -360 * view.flow
                            GradientStop { position: 0.0; color: view.cyan }
                            GradientStop { position: 0.35; color: "transparent" }
                            GradientStop { position: 0.65; color: "transparent" }
                            GradientStop { position: 1.0; color: view.indigo }
                        }
                        PathSvg {
                            path: pill.outline(0, pill.radiusTop, pill.radiusBottom) + " "
                                  + pill.outline(1.5, pill.radiusTop, pill.radiusBottom)
                        }
                    }
                }

                // A press where no control takes it folds the capsule back into the line.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onPressed: root.shell.pressedOnPill()
                }

                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 14
                    sourceComponent: {
                        switch (view.content.pillContent) {
                        case "executing": return executingContent
                        case "answer": return answerContent
                        case "status": return statusContent
                        case "playing": return playingContent
                        case "voice": return voiceContent
                        case "notification": return notificationContent
                        default: return overviewContent
                        }
                    }
                }
            }

            // ---- card ------------------------------------------------------------------------
            // The grown capsule: a reply to read or a confirmation to answer. It takes presses
            // for itself; only its own controls act on them.
            Item {
                id: card
                objectName: "capsuleCard"
                visible: view.shapes.isCard
                width: 420
                height: 520
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                focus: visible
                Keys.onEscapePressed: root.shell.escapePressed()

                function outline(d, rt, rb) {
                    const w = width - 2 * d, h = height - 2 * d
                    const t = Math.max(0, rt - d), b = Math.max(0, rb - d)
                    return "M " + (d + t) + " " + d
                         + " L " + (d + w - t) + " " + d
                         + " A " + t + " " + t + " 0 0 1 " + (d + w) + " " + (d + t)
                         + " L " + (d + w) + " " + (d + h - b)
                         + " A " + b + " " + b + " 0 0 1 " + (d + w - b) + " " + (d + h)
                         + " L " + (d + b) + " " + (d + h)
                         + " A " + b + " " + b + " 0 0 1 " + d + " " + (d + h - b)
                         + " L " + d + " " + (d + t)
                         + " A " + t + " " + t + " 0 0 1 " + (d + t) + " " + d + " Z"
                }

                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        fillColor: view.panel
                        strokeWidth: 2
                        strokeColor: view.content.streaming ? view.cyan : AppTheme.capsuleOutline
                        PathSvg {
                            path: card.outline(1, view.shapes.radiusTop, view.shapes.radiusBottom)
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
                    sourceComponent: root.shell.card.kind === "confirm" ? confirmCard : answerCard
                }
            }

            Component {
                id: answerCard
                CapsuleAnswerCard { shell: root.shell }
            }
            Component {
                id: confirmCard
                CapsuleConfirmCard { shell: root.shell }
            }

            // A reply waiting to be read: the outcome's tick and the reply's first line; a press
            // opens the card.
            Component {
                id: answerContent
                Row {
                    spacing: 10
                    Rectangle {
                        width: 20
                        height: 20
                        radius: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: view.content.streaming ? "transparent" : AppTheme.capsuleSuccess
                        Shape {
                            anchors.fill: parent
                            visible: !view.content.streaming
                            antialiasing: true
                            ShapePath {
                                strokeColor: AppTheme.capsuleText
                                strokeWidth: 2
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                joinStyle: ShapePath.RoundJoin
                                PathSvg { path: "M 5.5 10.5 L 8.8 13.5 L 14.5 7" }
                            }
                        }
                        // Still arriving: the working spinner in the tick's place.
                        Shape {
                            anchors.fill: parent
                            visible: view.content.streaming
                            rotation: 360 * view.flow
                            ShapePath {
                                strokeColor: view.cyan
                                strokeWidth: 2.5
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                PathAngleArc {
                                    centerX: 10; centerY: 10; radiusX: 8; radiusY: 8
                                    startAngle: 0; sweepAngle: 270
                                }
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 250
                        text: view.content.answerLine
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

            Component {
                id: executingContent
                Row {
                    spacing: 10
                    Shape {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        rotation: 360 * view.flow
                        ShapePath {
                            strokeColor: view.cyan
                            strokeWidth: 2.5
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            PathAngleArc {
                                centerX: 9; centerY: 9; radiusX: 7; radiusY: 7
                                startAngle: 0; sweepAngle: 270
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 270
                        text: view.content.executingText
                        color: AppTheme.capsuleText
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            // The outcome of a task: a round badge (tick or cross) and the status text.
            Component {
                id: statusContent
                Row {
                    spacing: 10
                    Rectangle {
                        width: 20
                        height: 20
                        radius: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: view.content.success ? AppTheme.capsuleSuccess : AppTheme.capsuleError
                        Shape {
                            anchors.fill: parent
                            antialiasing: true
                            ShapePath {
                                strokeColor: AppTheme.capsuleText
                                strokeWidth: 2
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                joinStyle: ShapePath.RoundJoin
                                PathSvg {
                                    path: view.content.success
                                          ? "M 5.5 10.5 L 8.8 13.5 L 14.5 7"
                                          : "M 6.5 6.5 L 13.5 13.5 M 13.5 6.5 L 6.5 13.5"
                                }
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 268
                        text: view.content.statusLine
                        color: AppTheme.capsuleText
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            Component {
                id: playingContent
                Item {
                    Text {
                        id: note
                        text: "♪"
                        color: view.cyan
                        font.pixelSize: 18
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Column {
                        x: note.width + 10
                        width: parent.width - x - controls.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Text {
                            width: parent.width
                            text: view.content.musicTitle
                            color: AppTheme.capsuleText
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            width: parent.width
                            height: 3
                            radius: 1.5
                            color: AppTheme.capsuleTrack
                            Rectangle {
                                width: parent.width * view.content.musicProgress
                                height: parent.height
                                radius: 1.5
                                color: view.cyan
                            }
                        }
                    }
                    Row {
                        id: controls
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Repeater {
                            model: [
                                { id: "prev", glyph: "◀◀" },
                                {
                                    id: "play_pause",
                                    glyph: view.content.playing ? "❚❚" : "▶"
                                },
                                { id: "next", glyph: "▶▶" }
                            ]
                            delegate: Rectangle {
                                required property var modelData
                                width: 28
                                height: 28
                                radius: 14
                                color: area.containsMouse ? AppTheme.capsuleButtonHover
                                                          : AppTheme.capsuleButton
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.glyph
                                    color: AppTheme.capsuleText
                                    font.pixelSize: 9
                                    font.letterSpacing: -1
                                }
                                MouseArea {
                                    id: area
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: root.shell.musicButton(modelData.id)
                                }
                            }
                        }
                    }
                }
            }

            Component {
                id: voiceContent
                Row {
                    spacing: 10
                    Rectangle {
                        width: 10
                        height: 10
                        radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: view.cyan
                        scale: 0.7 + 0.5 * view.breath
                        opacity: 0.6 + 0.4 * view.breath
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 280
                        text: view.content.voiceText
                        color: AppTheme.capsuleText
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            Component {
                id: notificationContent
                Row {
                    spacing: 10
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        anchors.verticalCenter: parent.verticalCenter
                        color: view.content.success ? view.accent : view.cyan
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            text: view.content.notifyTitle
                            color: AppTheme.capsuleTextDim
                            font.pixelSize: 11
                        }
                        Text {
                            width: 280
                            text: view.content.notifyText
                            color: AppTheme.capsuleText
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }

            Component {
                id: overviewContent
                Item {
                    Rectangle {
                        id: tile
                        width: 30
                        height: 30
                        radius: 9
                        anchors.verticalCenter: parent.verticalCenter
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: view.indigo }
                            GradientStop { position: 1.0; color: view.cyan }
                        }
                        Text {
                            anchors.centerIn: parent
                            text: "✦"
                            color: AppTheme.capsuleText
                            font.pixelSize: 15
                        }
                    }
                    Column {
                        x: tile.width + 10
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: view.content.clockText
                            color: AppTheme.capsuleText
                            font.pixelSize: 17
                            font.bold: true
                        }
                        Text {
                            text: view.content.dateText
                            color: AppTheme.capsuleTextDim
                            font.pixelSize: 11
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text !== ""
                            text: view.content.city
                            color: AppTheme.capsuleTextDim
                            font.pixelSize: 12
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.content.weatherText
                            color: AppTheme.capsuleTextSoft
                            font.pixelSize: 12
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.content.temperatureText
                            color: AppTheme.capsuleText
                            font.pixelSize: 16
                        }
                    }
                }
            }
        }
    }
}
