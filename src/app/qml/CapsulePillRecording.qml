import QtQuick
import Kestrova

// A desktop recording runs: a red dot, "录制中 · n 步" and the button that ends it.
Item {
    id: rec

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleContent content: shell ? shell.content : null
    // 0..1, peaks once per breathing cycle.
    property real breath: 0

    Loader {
        anchors.fill: parent
        active: rec.shell !== null
        sourceComponent: Component {
            Item {
                Rectangle {
                    id: dot
                    objectName: "capsuleRecordingDot"
                    width: 10
                    height: 10
                    radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppTheme.capsuleError
                    opacity: 0.55 + 0.45 * rec.breath
                }
                Text {
                    objectName: "capsuleRecordingText"
                    x: dot.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: stop.x - x - 10
                    text: rec.content.recordingText
                    color: AppTheme.capsuleText
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                CapsuleRoundButton {
                    id: stop
                    objectName: "capsuleRecordStop"
                    visible: !rec.content.recordStopSent
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "■"
                    glyphSize: 11
                    onClicked: rec.shell.recordStop()
                }
            }
        }
    }
}
