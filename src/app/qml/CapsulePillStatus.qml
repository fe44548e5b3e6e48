import QtQuick
import Kestrova

// The outcome of a task: a round badge (tick or cross) and the status text. A text too long
// for the pill scrolls through while the pointer rests on the capsule, so an error can be
// read to its end; the capsule holds the pill open meanwhile.
Item {
    id: statusPiece

    property CapsuleContent content: null
    property bool hovered: false

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: statusPiece.content !== null
        sourceComponent: Component {
            Row {
                spacing: 10
                CapsuleBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    success: statusPiece.content.success
                }
                Item {
                    id: viewport

                    readonly property real overflow: Math.max(0, line.implicitWidth - width)
                    readonly property bool scrolling: statusPiece.hovered && overflow > 0

                    anchors.verticalCenter: parent.verticalCenter
                    width: 268
                    height: line.implicitHeight
                    clip: scrolling

                    Text {
                        id: line
                        width: viewport.scrolling ? implicitWidth : viewport.width
                        text: statusPiece.content.statusLine
                        color: AppTheme.capsuleText
                        font.pixelSize: 14
                        elide: viewport.scrolling ? Text.ElideNone : Text.ElideRight
                        maximumLineCount: 1
                        Accessible.name: statusPiece.content.statusLine
                    }

                    // Reading pace: about 60 px a second, a pause at each end.
                    SequentialAnimation {
                        running: viewport.scrolling
                        loops: Animation.Infinite
                        onStopped: line.x = 0
                        PauseAnimation { duration: 900 }
                        NumberAnimation {
                            target: line
                            property: "x"
                            from: 0
                            to: -viewport.overflow
                            duration: Math.max(600, viewport.overflow * 1000 / 60)
                        }
                        PauseAnimation { duration: 1400 }
                        PropertyAction { target: line; property: "x"; value: 0 }
                    }
                }
            }
        }
    }
}
