import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The tool and pipeline generator (GenerateToolView): the description, the clarifying
// questions and the outcome.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Flickable {
            id: flick
            readonly property var vm: page.model
            contentHeight: column.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                x: 16; y: 8
                width: flick.width - 32
                spacing: 10

                ToolHeader { icon: flick.vm.pipeline ? "bolt" : "sparkle"; title: flick.vm.title }
                ToolSectionLabel { text: flick.vm.fieldLabel }
                ToolField {
                    objectName: "genDescription"
                    width: parent.width
                    lines: 3
                    enabled: !flick.vm.busy
                    placeholderText: flick.vm.fieldHint
                    text: flick.vm.description
                    onEdited: function(t) { flick.vm.description = t }
                    onAccepted: flick.vm.generate()
                }
                ToolBusyButton {
                    objectName: "genButton"
                    text: flick.vm.buttonText
                    busy: flick.vm.busy
                    onClicked: flick.vm.generate()
                }

                // Clarifying questions of the backend.
                Rectangle {
                    objectName: "genClarify"
                    visible: flick.vm.questions.length > 0
                    width: parent.width
                    height: visible ? clarify.height + 24 : 0
                    radius: AppTheme.fieldRadius
                    color: AppTheme.surfaceSubtle
                    border.color: AppTheme.border
                    Column {
                        id: clarify
                        x: 12; y: 12
                        width: parent.width - 24
                        spacing: 8
                        ToolSectionLabel { text: texts.genNeedClarify }
                        Repeater {
                            model: flick.vm.questions
                            delegate: Text {
                                required property string modelData
                                width: clarify.width
                                wrapMode: Text.Wrap
                                text: "• " + modelData
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                color: AppTheme.textBody
                            }
                        }
                        ToolField {
                            width: parent.width
                            lines: 2
                            placeholderText: texts.genClarifyHint
                            text: flick.vm.answer
                            onEdited: function(t) { flick.vm.answer = t }
                        }
                        Row {
                            spacing: 8
                            ToolTextButton { text: texts.genCancel; onClicked: flick.vm.cancelClarification() }
                            ToolBusyButton { text: texts.genClarifySubmit; busy: flick.vm.busy; onClicked: flick.vm.submitClarification() }
                        }
                    }
                }

                ToolResultBox {
                    objectName: "genMessage"
                    visible: flick.vm.message !== ""
                    width: parent.width
                    text: flick.vm.message
                    good: flick.vm.waiting || flick.vm.success
                }
                Row {
                    visible: flick.vm.message !== ""
                    spacing: 8
                    ToolBusyButton { visible: flick.vm.canTryNow; text: texts.genTryNow; onClicked: flick.vm.tryNow() }
                    ToolCopyButton { copier: flick.vm.copier; onClicked: flick.vm.copyMessage() }
                    ToolTextButton { text: texts.genRegenerate; onClicked: flick.vm.regenerate() }
                }
            }
        }
    }
}
