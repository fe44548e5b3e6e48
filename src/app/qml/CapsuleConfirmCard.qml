import QtQuick
import Kestrova

// A confirmation in the capsule's card: what the agent wants to do, the seconds left before it
// is denied, and the allow and deny buttons, each answering once.
Item {
    id: confirm

    property CapsuleProcessShellModel shell: null
    readonly property CapsuleCard card: shell ? shell.card : null

    anchors.fill: parent

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: confirm.card !== null
        sourceComponent: body
    }

    Component {
        id: body
        Item {
            Rectangle {
                id: mark
                x: 18
                y: 18
                width: 24
                height: 24
                radius: 12
                color: AppTheme.capsuleSun
                Text {
                    anchors.centerIn: parent
                    text: "!"
                    color: AppTheme.capsulePanel
                    font.pixelSize: 15
                    font.bold: true
                }
            }
            Column {
                anchors.left: mark.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: mark.verticalCenter
                spacing: 2
                Text {
                    text: texts.cardConfirmTitle
                    color: AppTheme.capsuleText
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    objectName: "confirmCountdown"
                    text: confirm.card.secondsLeft + texts.cardDeniedIn
                    color: confirm.card.secondsLeft <= 10 ? AppTheme.capsuleError : AppTheme.capsuleTextDim
                    font.pixelSize: 12
                }
            }

            Text {
                id: description
                x: 18
                y: 66
                width: parent.width - 36
                visible: text.length > 0
                text: confirm.card.description
                color: AppTheme.capsuleTextSoft
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }

            // The command itself, exactly as it would run; long ones scroll.
            Rectangle {
                x: 18
                y: description.visible ? description.y + description.height + 14 : 66
                width: parent.width - 36
                height: buttons.y - y - 18
                radius: AppTheme.controlRadius
                color: AppTheme.capsuleButton
                border.width: 1
                border.color: AppTheme.capsuleTrack
                Flickable {
                    id: commandScroll
                    anchors.fill: parent
                    anchors.margins: 12
                    clip: true
                    contentWidth: width
                    contentHeight: commandText.paintedHeight
                    boundsBehavior: Flickable.StopAtBounds
                    Text {
                        id: commandText
                        objectName: "confirmCommand"
                        width: commandScroll.width
                        text: confirm.card.command
                        color: AppTheme.capsuleText
                        font.family: "monospace"
                        font.pixelSize: 13
                        wrapMode: Text.WrapAnywhere
                    }
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 18
                y: parent.height - 18 - height
                height: 40
                spacing: 12
                Rectangle {
                    objectName: "confirmDeny"
                    width: 120
                    height: 40
                    radius: AppTheme.controlRadius
                    color: denyArea.containsMouse ? AppTheme.capsuleButtonHover : AppTheme.capsuleButton
                    border.width: 1
                    border.color: AppTheme.capsuleOutline
                    opacity: confirm.card.decided ? 0.5 : 1
                    Text {
                        anchors.centerIn: parent
                        text: texts.cardDeny
                        color: AppTheme.capsuleText
                        font.pixelSize: 14
                    }
                    MouseArea {
                        id: denyArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: !confirm.card.decided
                        onClicked: confirm.shell.decideConfirm(false)
                    }
                }
                Rectangle {
                    objectName: "confirmAllow"
                    width: 120
                    height: 40
                    radius: AppTheme.controlRadius
                    color: AppTheme.accent
                    opacity: confirm.card.decided ? 0.5 : (allowArea.containsMouse ? 0.9 : 1)
                    Text {
                        anchors.centerIn: parent
                        text: texts.cardAllow
                        color: AppTheme.onAccent
                        font.pixelSize: 14
                        font.bold: true
                    }
                    MouseArea {
                        id: allowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: !confirm.card.decided
                        onClicked: confirm.shell.decideConfirm(true)
                    }
                }
            }
        }
    }
}
