import QtQuick
import Kestrova

// The music now playing: the title, its progress and the three player buttons.
Item {
    id: music

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleContent content: shell ? shell.content : null

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: music.shell !== null
        sourceComponent: Component {
            Item {
                Text {
                    id: note
                    text: "♪"
                    color: AppTheme.capsuleCyan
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
                        text: music.content.musicTitle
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
                            width: parent.width * music.content.musicProgress
                            height: parent.height
                            radius: 1.5
                            color: AppTheme.capsuleCyan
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
                                glyph: music.content.playing ? "❚❚" : "▶"
                            },
                            { id: "next", glyph: "▶▶" }
                        ]
                        delegate: CapsuleRoundButton {
                            required property var modelData
                            glyph: modelData.glyph
                            onClicked: music.shell.musicButton(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
