import QtQuick
import Kestrova

// The voice transcript, or "正在聆听..." while a recording runs: then the sound's level as a
// few bars and a button that ends the recording.
Item {
    id: voice

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleContent content: shell ? shell.content : null
    // 0..1, peaks once per breathing cycle.
    property real breath: 0
    readonly property bool listening: content ? content.voiceListening : false

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: voice.shell !== null
        sourceComponent: Component {
            Item {
                Rectangle {
                    id: dot
                    width: 10
                    height: 10
                    radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppTheme.capsuleCyan
                    scale: 0.7 + 0.5 * voice.breath
                    opacity: 0.6 + 0.4 * voice.breath
                }
                Text {
                    x: dot.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: voice.listening ? meter.x - x - 10 : 280
                    text: voice.content.voiceText
                    color: AppTheme.capsuleText
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                // Five bars, the middle ones tallest, each following the level a little differently so
                // the meter looks alive; smoothed between the backend's 15 readings a second.
                Row {
                    id: meter
                    objectName: "capsuleVoiceMeter"
                    visible: voice.listening
                    anchors.right: stop.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    property real level: voice.content.voiceLevel
                    Behavior on level { NumberAnimation { duration: 90 } }
                    Repeater {
                        model: [0.55, 0.8, 1.0, 0.8, 0.55]
                        delegate: Rectangle {
                            required property real modelData
                            required property int index
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3
                            radius: 1.5
                            height: 4 + 18 * modelData
                                    * Math.min(1, meter.level * (0.85 + 0.15 * Math.sin(index * 1.7 + voice.breath * 6.283)))
                            color: AppTheme.capsuleCyan
                            opacity: 0.55 + 0.45 * meter.level
                        }
                    }
                }
                CapsuleRoundButton {
                    id: stop
                    objectName: "capsuleVoiceStop"
                    visible: voice.listening
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "■"
                    glyphSize: 11
                    onClicked: voice.shell.voiceStop()
                }
            }
        }
    }
}
