import QtQuick
import Kestrova

// The capsule at rest: a breathing gradient bar with its glow, a dot, and the temperature when
// the user wants it there.
Item {
    id: line

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleContent content: shell ? shell.content : null
    // 0..1, peaks once per breathing cycle.
    property real breath: 0
    // The user's line colour replaces the gradient's two ends; none: the theme's.
    readonly property bool ownColor: content !== null && content.lineColor !== ""
    readonly property color startColor: ownColor ? content.lineColor : AppTheme.capsuleIndigo
    readonly property color endColor: ownColor ? content.lineColorEnd : AppTheme.capsuleCyan

    width: 138
    height: 23

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: line.shell !== null
        sourceComponent: Component {
            Item {
                Rectangle {
                    id: glow
                    width: 46
                    height: 46
                    radius: 23
                    x: bar.x + bar.width / 2 - width / 2
                    y: bar.y + bar.height / 2 - height / 2
                    scale: 0.9 + 0.5 * line.breath
                    opacity: 0.10 + 0.18 * line.breath
                    // Drawn once and then only faded and scaled: a gradient drawn at each
                    // breath's opacity would be a new gradient table every frame.
                    layer.enabled: true
                    layer.smooth: true
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: line.endColor }
                        GradientStop { position: 1.0; color: "transparent" }
                    }
                }
                Rectangle {
                    id: bar
                    width: parent.width
                    height: 4
                    radius: 2
                    y: 2
                    opacity: 0.75 + 0.25 * line.breath
                    layer.enabled: true
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: line.startColor }
                        GradientStop { position: 1.0; color: line.endColor }
                    }
                }
                Rectangle {
                    width: 4
                    height: 4
                    radius: 2
                    color: line.endColor
                    x: parent.width - 12
                    y: bar.y + bar.height + 3
                }
                Row {
                    visible: line.content.lineShowsTemperature
                    spacing: 2
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    y: bar.y + bar.height + 1
                    Text { text: "☀"; color: AppTheme.capsuleSun; font.pixelSize: 11 }
                    Text { text: line.content.temperatureText; color: AppTheme.capsuleText; font.pixelSize: 11 }
                    TapHandler { onTapped: line.shell.temperatureClicked() }
                }
            }
        }
    }
}
