import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The AI page of a catalogue tool without a screen of its own (AiToolPlaceholder): a chat
// with the tool's system prompt; replies drawn as Markdown.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model

            ToolHeader {
                id: header
                x: 16; y: 8
                icon: body.vm.icon
                title: body.vm.name
                subtitle: body.vm.description
            }

            Text {
                objectName: "aiNeedText"
                visible: body.vm.messages.length === 0 && !body.vm.busy
                anchors.centerIn: messages
                text: body.vm.needText
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                color: AppTheme.textMuted
            }

            ListView {
                id: messages
                objectName: "aiMessages"
                anchors.top: header.bottom; anchors.topMargin: 10
                anchors.left: parent.left; anchors.right: parent.right
                anchors.leftMargin: 16; anchors.rightMargin: 16
                anchors.bottom: footer.top; anchors.bottomMargin: 8
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: body.vm.messages
                Behavior on contentY { enabled: messages.scrolling; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                property bool scrolling: false
                Connections {
                    target: body.vm
                    function onScrollToEnd() {
                        messages.scrolling = true
                        messages.contentY = Math.max(0, messages.contentHeight - messages.height)
                        messages.scrolling = false
                    }
                }
                delegate: Item {
                    id: bubble
                    required property var modelData
                    required property int index
                    readonly property bool mine: modelData.role === "user"
                    width: messages.width
                    height: card.height + (modelData.role === "assistant" ? 26 : 0)
                    Rectangle {
                        id: card
                        anchors.right: bubble.mine ? parent.right : undefined
                        width: Math.min(messages.width * 0.85, content.implicitWidth + 24)
                        height: content.height + 16
                        radius: AppTheme.fieldRadius
                        color: bubble.mine ? AppTheme.selectedWash : AppTheme.surfaceSubtle
                        border.color: bubble.modelData.role === "error" ? AppTheme.errorIcon : AppTheme.border
                        TextEdit {
                            id: content
                            x: 12; y: 8
                            width: Math.min(messages.width * 0.85 - 24, implicitWidth)
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            textFormat: bubble.modelData.role === "assistant" ? TextEdit.MarkdownText : TextEdit.PlainText
                            text: bubble.modelData.text
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                            color: bubble.modelData.role === "error" ? AppTheme.errorDetail : AppTheme.textPrimary
                        }
                    }
                    ToolCopyButton {
                        visible: bubble.modelData.role === "assistant"
                        anchors.top: card.bottom; anchors.topMargin: 2
                        height: 22
                        copier: body.vm.copier
                        onClicked: body.vm.copyMessage(bubble.index)
                    }
                }
            }

            Row {
                id: footer
                anchors.left: parent.left; anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16; anchors.rightMargin: 16
                spacing: 8
                Text {
                    visible: body.vm.busy
                    anchors.verticalCenter: parent.verticalCenter
                    text: texts.aiToolThinking
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.textMuted
                }
                ToolTextButton {
                    objectName: "aiRetry"
                    visible: body.vm.lastError !== "" && !body.vm.busy
                    anchors.verticalCenter: parent.verticalCenter
                    text: texts.retry
                    onClicked: body.vm.retry()
                }
                ToolField {
                    objectName: "aiInput"
                    width: parent.width - sendButton.width - x - 8
                    placeholderText: body.vm.needText
                    text: body.vm.input
                    onEdited: function(t) { body.vm.input = t }
                    onAccepted: body.vm.send()
                }
                ToolBusyButton {
                    id: sendButton
                    text: texts.aiToolSend
                    busy: body.vm.busy
                    onClicked: body.vm.send()
                }
            }
        }
    }
}
