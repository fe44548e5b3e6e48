import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The editor of a chevron row over the settings page: a field (masked for secrets) or a list
// of choices, with the check's message under it.
Rectangle {
    id: editor
    property var page: null
    readonly property var e: page ? page.editor : ({})
    readonly property var t: page ? page.t : ({})
    visible: page !== null && e.key !== undefined
    color: AppTheme.surface
    radius: AppTheme.fieldRadius
    border.color: AppTheme.menuBorder
    width: 360
    height: body.implicitHeight + 32
    // The field takes the keys as soon as it opens (the search field would keep them).
    onVisibleChanged: if (visible) Qt.callLater(function() { if (field.visible) field.forceActiveFocus(); else editor.forceActiveFocus() })
    Keys.onEscapePressed: function(event) { editor.page.cancelEdit(); event.accepted = true }
    // Keys typed while the editor is open stay in it (they would go on to the search field).
    Keys.onPressed: function(event) { if (editor.visible) event.accepted = true }

    Column {
        id: body
        x: 16; y: 16
        width: parent.width - 32
        spacing: 10
        Text { text: editor.e.title || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
        TextField {
            id: field
            objectName: "settingsEditorField"
            visible: editor.e.kind !== "choice"
            width: parent.width
            text: editor.e.text || ""
            placeholderText: editor.e.hint || ""
            echoMode: editor.e.kind === "secret" ? TextInput.Password : TextInput.Normal
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
            background: Rectangle { radius: AppTheme.controlRadius; color: AppTheme.fieldBackground; border.color: field.activeFocus ? AppTheme.accent : AppTheme.border }
            onAccepted: editor.page.commitEdit(text)
            Keys.onEscapePressed: function(event) { editor.page.cancelEdit(); event.accepted = true }
        }
        Column {
            visible: editor.e.kind === "choice"
            width: parent.width
            spacing: 4
            Repeater {
                model: editor.e.kind === "choice" ? editor.e.choices : []
                delegate: Rectangle {
                    required property var modelData
                    width: parent.width; height: 32; radius: AppTheme.controlRadius
                    color: modelData === editor.e.text ? AppTheme.selectedWash : (choiceHover.hovered ? AppTheme.rowHover : AppTheme.surface)
                    border.color: AppTheme.border
                    HoverHandler { id: choiceHover }
                    Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: modelData; color: modelData === editor.e.text ? AppTheme.accent : AppTheme.textBody; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody }
                    MouseArea { anchors.fill: parent; onClicked: editor.page.commitEdit(modelData) }
                }
            }
        }
        Text {
            objectName: "settingsEditorError"
            visible: text !== ""
            width: parent.width; wrapMode: Text.Wrap
            text: editor.e.error || ""
            color: AppTheme.dangerText
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ToolTextButton { text: (editor.t.editCancel || ""); onClicked: editor.page.cancelEdit() }
            ToolTextButton { visible: editor.e.kind !== "choice"; text: (editor.t.editSave || ""); onClicked: editor.page.commitEdit(field.text) }
        }
    }
}
