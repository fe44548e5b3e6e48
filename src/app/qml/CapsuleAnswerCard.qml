import QtQuick
import QtQuick.Shapes
import Kestrova

// The reply in the capsule's card: the question, the reply drawn from its Markdown, and the
// copy, follow-up and close controls. The reply scrolls inside the card and never grows it.
Item {
    id: answer

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleCard card: shell ? shell.card : null

    anchors.fill: parent

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: answer.card !== null
        sourceComponent: body
    }

    Component {
        id: body
        Item {
            // ---- question and close ----------------------------------------------------------------
            Rectangle {
                id: tile
                x: 18
                y: 16
                width: 24
                height: 24
                radius: 7
                gradient: Gradient {
                    GradientStop { position: 0.0; color: AppTheme.capsuleIndigo }
                    GradientStop { position: 1.0; color: AppTheme.capsuleCyan }
                }
                Text {
                    anchors.centerIn: parent
                    text: "✦"
                    color: AppTheme.capsuleText
                    font.pixelSize: 12
                }
            }
            Text {
                id: question
                objectName: "cardQuestion"
                anchors.left: tile.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: tile.verticalCenter
                text: answer.card.question
                color: AppTheme.capsuleTextSoft
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            Rectangle {
                id: closeButton
                objectName: "cardClose"
                x: parent.width - 18 - width
                y: 16
                width: 24
                height: 24
                radius: 12
                color: closeArea.containsMouse ? AppTheme.capsuleButtonHover : AppTheme.capsuleButton
                Accessible.name: texts.cardClose
                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        strokeColor: AppTheme.capsuleTextSoft
                        strokeWidth: 1.6
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathSvg { path: "M 8 8 L 16 16 M 16 8 L 8 16" }
                    }
                }
                MouseArea {
                    id: closeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: answer.shell.closeCard()
                }
            }
            Rectangle {
                id: rule
                x: 18
                y: 52
                width: parent.width - 36
                height: 1
                color: AppTheme.capsuleTrack
            }

            // ---- the reply -----------------------------------------------------------------------------
            Flickable {
                id: scroller
                objectName: "cardReply"
                x: 18
                y: rule.y + 10
                width: parent.width - 36
                height: footer.y - y - 10
                clip: true
                // Code lines do not wrap: a long one scrolls sideways instead of being cut.
                contentWidth: Math.max(width, reply.contentWidth + 8)
                contentHeight: reply.paintedHeight + 6
                boundsBehavior: Flickable.StopAtBounds
                // While the reply streams in, the view stays with its end unless the reader scrolled up.
                property bool following: true
                onContentYChanged: following = atYEnd
                onContentHeightChanged: {
                    if (following && answer.card.streaming && contentHeight > height)
                        contentY = contentHeight - height
                }

                Text {
                    id: reply
                    width: scroller.width - 8
                    text: answer.card.answerText
                    textFormat: Text.MarkdownText
                    wrapMode: Text.Wrap
                    color: AppTheme.capsuleText
                    linkColor: AppTheme.capsuleCyan
                    font.pixelSize: 14
                    lineHeight: 1.15
                    onLinkActivated: (link) => Qt.openUrlExternally(link)
                }
            }
            // Where the reply stands in its scroll, when it is longer than the card.
            Rectangle {
                visible: scroller.contentHeight > scroller.height
                x: parent.width - 12
                y: scroller.y + scroller.visibleArea.yPosition * scroller.height
                width: 3
                height: Math.max(20, scroller.visibleArea.heightRatio * scroller.height)
                radius: 1.5
                color: AppTheme.capsuleOutline
            }

            // ---- copy and follow-up ------------------------------------------------------------------
            Item {
                id: footer
                x: 18
                y: parent.height - 18 - height
                width: parent.width - 36
                height: 40

                Row {
                    anchors.right: parent.right
                    spacing: 12
                    Rectangle {
                        objectName: "cardCopy"
                        width: 120
                        height: 40
                        radius: AppTheme.controlRadius
                        color: copyArea.containsMouse ? AppTheme.capsuleButtonHover : AppTheme.capsuleButton
                        Text {
                            anchors.centerIn: parent
                            text: answer.card.copied ? texts.cardCopied : texts.cardCopy
                            color: answer.card.copied ? AppTheme.capsuleSuccess : AppTheme.capsuleText
                            font.pixelSize: 13
                        }
                        MouseArea {
                            id: copyArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: answer.shell.copyAnswer()
                        }
                    }
                    Rectangle {
                        objectName: "cardFollowUp"
                        width: 120
                        height: 40
                        radius: AppTheme.controlRadius
                        color: AppTheme.accent
                        opacity: followArea.containsMouse ? 0.9 : 1
                        Text {
                            anchors.centerIn: parent
                            text: texts.cardFollowUp
                            color: AppTheme.onAccent
                            font.pixelSize: 13
                        }
                        MouseArea {
                            id: followArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: answer.shell.followUp()
                        }
                    }
                }
                // Still arriving: three dots that breathe at the left end.
                Row {
                    visible: answer.card.streaming
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Repeater {
                        model: 3
                        delegate: Rectangle {
                            required property int index
                            width: 6
                            height: 6
                            radius: 3
                            color: AppTheme.capsuleCyan
                            SequentialAnimation on opacity {
                                loops: Animation.Infinite
                                running: answer.card.streaming
                                PauseAnimation { duration: index * 160 }
                                NumberAnimation { from: 0.25; to: 1; duration: 380 }
                                NumberAnimation { from: 1; to: 0.25; duration: 380 }
                            }
                        }
                    }
                }
            }
        }
    }
}
