import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The JSON formatter (JsonFormatterTool): buttons, the input, the error box and the result
// with line numbers and coloured tokens. The input and the result share the height. Code is
// set in the desktop's monospace face (Consolas is not found on Linux desktops).
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model
            readonly property var t: vm.t
            readonly property real share: (height - buttons.height - (errorBox.visible ? errorBox.height + 8 : 0) - 40)
                                          / (vm.hasResult ? 2 : 1)

            Row {
                id: buttons
                x: 16; y: 8
                spacing: 8
                ToolTextButton { objectName: "jsonFormat"; text: body.t.jsonFormat; enabled: !body.vm.busy; onClicked: body.vm.format() }
                ToolTextButton { objectName: "jsonCompress"; text: body.t.jsonCompress; enabled: !body.vm.busy; onClicked: body.vm.compress() }
                ToolCopyButton { objectName: "jsonCopy"; visible: body.vm.hasResult; copier: body.vm.copier; onClicked: body.vm.copyResult() }
                ToolTextButton { objectName: "jsonClear"; text: body.t.jsonClear; onClicked: body.vm.clear() }
                Text {
                    visible: body.vm.busy
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.t.jsonWorking
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.textMuted
                }
            }

            Rectangle {
                id: inputFrame
                anchors.top: buttons.bottom; anchors.topMargin: 8
                x: 16; width: parent.width - 32
                height: Math.max(60, body.share)
                radius: AppTheme.controlRadius
                color: AppTheme.surface
                border.width: 1
                border.color: body.vm.error !== "" ? AppTheme.dangerText
                            : (input.activeFocus ? AppTheme.accent : AppTheme.border)
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 1
                    TextArea {
                        id: input
                        objectName: "jsonInput"
                        text: body.vm.input
                        placeholderText: body.t.jsonHint
                        placeholderTextColor: AppTheme.textFaint
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: "monospace"; font.pointSize: 13
                        color: AppTheme.textPrimary
                        background: Item {}
                        onTextChanged: body.vm.input = text
                    }
                }
            }

            Rectangle {
                id: errorBox
                objectName: "jsonError"
                visible: body.vm.error !== ""
                anchors.top: inputFrame.bottom; anchors.topMargin: 8
                x: 16; width: parent.width - 32
                height: errorText.implicitHeight + 16
                radius: AppTheme.controlRadius
                color: AppTheme.dangerWash
                Text {
                    id: errorText
                    x: 10; y: 8; width: parent.width - 20
                    text: body.vm.error
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    color: AppTheme.dangerText
                }
            }

            Item {
                id: resultView
                visible: body.vm.hasResult
                anchors.top: errorBox.visible ? errorBox.bottom : inputFrame.bottom; anchors.topMargin: 8
                x: 16; width: parent.width - 32
                height: Math.max(60, body.share)
                // The grey gutter of line numbers beside the dark panel; each row draws its
                // number over the gutter, so numbers and lines always scroll together.
                Rectangle { width: 40; height: parent.height; color: AppTheme.chipBackground }
                Rectangle {
                    x: 40; width: parent.width - 40; height: parent.height
                    color: AppTheme.codePanel
                    border.width: 1
                    border.color: AppTheme.codePanelEdge
                }
                ListView {
                    id: lines
                    objectName: "jsonLines"
                    anchors.fill: parent
                    anchors.topMargin: 6; anchors.bottomMargin: 6
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: body.vm.lines
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Item {
                        required property int number
                        required property string html
                        width: lines.width
                        height: code.height
                        Text {
                            width: 34
                            text: parent.number
                            horizontalAlignment: Text.AlignRight
                            font.family: "monospace"; font.pointSize: 11
                            color: AppTheme.textMuted
                        }
                        Text {
                            id: code
                            x: 48; width: parent.width - 56
                            text: parent.html
                            textFormat: Text.RichText
                            wrapMode: Text.WrapAnywhere
                            lineHeight: 1.5
                            font.family: "monospace"; font.pointSize: 13
                            color: AppTheme.codeText
                        }
                    }
                }
            }
        }
    }
}
