import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The settings page's dialog, drawn from `page.dialog`: a title, lines of text, the hotkey
// rows, a selectable path, a scrolling document, an input, and the buttons.
Item {
    id: dlg
    objectName: "settingsDialog"
    property var frame: null
    property var page: null
    readonly property var d: page ? page.dialog : ({})
    // Enter in the one-line input presses the highlighted button.
    readonly property string primaryValue: {
        const buttons = d.buttons || []
        for (let i = buttons.length - 1; i >= 0; --i)
            if (buttons[i].primary) return buttons[i].value
        return ""
    }
    onDChanged: if (input.visible) { input.text = ""; area.text = "" }

    Rectangle { anchors.fill: parent; color: AppTheme.capsulePanel; opacity: 0.3 }
    // The page below takes no clicks, hovers or wheel turns while the dialog is up.
    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel => wheel.accepted = true }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(dlg.d.document ? 440 : 420, parent.width - 40)
        height: Math.min(content.height + 36, parent.height - 40)
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.border

        Column {
            id: content
            x: 20; y: 18
            width: parent.width - 40
            spacing: 12
            Text {
                text: dlg.d.title || ""
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true
                color: AppTheme.textPrimary
            }
            Repeater {
                model: dlg.d.lines || []
                delegate: Text {
                    required property var modelData
                    width: content.width
                    wrapMode: Text.Wrap
                    text: modelData
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    color: AppTheme.textBody
                }
            }
            Repeater {
                model: dlg.d.keys || []
                delegate: Item {
                    required property var modelData
                    width: content.width; height: 32
                    Text { anchors.verticalCenter: parent.verticalCenter; text: parent.modelData.label; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                    Rectangle {
                        anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                        width: combo.implicitWidth + 16; height: 24; radius: 6
                        color: AppTheme.surfaceSubtle; border.color: AppTheme.border
                        Text { id: combo; anchors.centerIn: parent; text: parent.parent.modelData.keys; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textPrimary }
                    }
                }
            }
            TextEdit {
                visible: (dlg.d.selectable || "") !== ""
                width: content.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: dlg.d.selectable || ""
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                color: AppTheme.textPrimary
            }
            ScrollView {
                visible: (dlg.d.document || "") !== ""
                width: content.width; height: visible ? Math.min(360, dlg.height - 200) : 0
                clip: true
                Text {
                    width: 400
                    wrapMode: Text.Wrap
                    text: dlg.d.document || ""
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    color: AppTheme.textBody
                }
            }
            TextField {
                id: input
                objectName: "settingsDialogInput"
                visible: dlg.d.input !== undefined && dlg.d.input.lines === 1
                width: content.width
                focus: visible
                echoMode: visible && dlg.d.input.masked ? TextInput.Password : TextInput.Normal
                placeholderText: visible ? dlg.d.input.hint : ""
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                onAccepted: if (dlg.primaryValue !== "") dlg.page.dialogButton(dlg.primaryValue, text)
            }
            TextArea {
                id: area
                visible: dlg.d.input !== undefined && dlg.d.input.lines > 1
                width: Math.min(360, content.width); height: visible ? 6 * 20 : 0
                wrapMode: TextEdit.Wrap
                placeholderText: visible ? dlg.d.input.hint : ""
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Repeater {
                    model: dlg.d.buttons || []
                    delegate: Button {
                        id: b
                        required property var modelData
                        objectName: "settingsDialogButton_" + modelData.value
                        text: modelData.label
                        implicitHeight: 32
                        leftPadding: 14; rightPadding: 14
                        background: Rectangle {
                            radius: AppTheme.controlRadius
                            color: b.modelData.primary ? AppTheme.accent : (b.hovered ? AppTheme.controlHover : AppTheme.surface)
                            border.color: b.modelData.primary ? AppTheme.accent : AppTheme.border
                        }
                        contentItem: Text {
                            text: b.text
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                            color: b.modelData.primary ? AppTheme.onAccent : AppTheme.textBody
                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: dlg.page.dialogButton(modelData.value, input.visible ? input.text : area.text)
                    }
                }
            }
        }
    }
}
