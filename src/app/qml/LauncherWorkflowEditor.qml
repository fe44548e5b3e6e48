import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The workflow editor: a name, catalogue tools added from a grouped menu, the steps in order
// with their moves, and saving as a pipeline template.
Item {
    id: editor
    property var workflow: null
    readonly property var t: workflow ? workflow.t : ({})
    readonly property int stepCount: workflow ? workflow.steps.length : 0

    Item {
        id: header
        x: 16; width: parent.width - 32; height: 36
        Text { anchors.verticalCenter: parent.verticalCenter; text: (editor.t.editorTitle || ""); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true; color: AppTheme.textPrimary }
        Row {
            anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: editor.stepCount > 0
            ToolTextButton { objectName: "workflowClear"; text: (editor.t.editorClear || ""); onClicked: editor.workflow.clear() }
            ToolTextButton { objectName: "workflowSave"; text: (editor.t.editorSave || ""); onClicked: editor.workflow.save() }
        }
    }

    Column {
        id: top
        anchors.top: header.bottom; anchors.topMargin: 6
        x: 16; width: parent.width - 32
        spacing: 8
        ToolField {
            objectName: "workflowName"
            width: parent.width
            placeholderText: (editor.t.editorNameHint || "")
            text: editor.workflow ? editor.workflow.name : ""
            onEdited: function(text) { if (editor.workflow) editor.workflow.setName(text) }
        }
        Rectangle {
            id: addButton
            objectName: "workflowAdd"
            width: parent.width; height: 34; radius: AppTheme.controlRadius
            color: addHover.hovered || menu.visible ? AppTheme.selectedWash : AppTheme.surface
            border.color: AppTheme.border
            HoverHandler { id: addHover }
            Row {
                anchors.centerIn: parent
                spacing: 6
                LauncherIcon { width: 14; height: 14; name: "menu"; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                Text { text: (editor.t.editorAdd || ""); color: AppTheme.accent; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea { anchors.fill: parent; onClicked: menu.visible ? menu.close() : menu.open() }
            Popup {
                id: menu
                y: addButton.height + 4
                width: addButton.width
                height: Math.min(300, menuList.contentHeight + 12)
                padding: 6
                background: Rectangle { radius: AppTheme.fieldRadius; color: AppTheme.surface; border.color: AppTheme.menuBorder }
                ListView {
                    id: menuList
                    anchors.fill: parent
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: editor.workflow ? editor.workflow.menu : []
                    delegate: Item {
                        required property var modelData
                        width: menuList.width
                        height: modelData.caption !== undefined ? 24 : 32
                        Text {
                            visible: modelData.caption !== undefined
                            x: 8; anchors.verticalCenter: parent.verticalCenter
                            text: modelData.caption || ""
                            color: AppTheme.textFaint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                        }
                        Rectangle {
                            visible: modelData.caption === undefined
                            anchors.fill: parent; radius: AppTheme.controlRadius
                            color: toolHover.hovered ? AppTheme.rowHover : "transparent"
                            HoverHandler { id: toolHover }
                            LauncherIcon { id: toolGlyph; x: 10; anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; name: modelData.icon || ""; color: modelData.tint || AppTheme.accent }
                            Text { anchors.left: toolGlyph.right; anchors.leftMargin: 8; anchors.verticalCenter: parent.verticalCenter; text: modelData.label || ""; color: AppTheme.textBody; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody }
                            MouseArea { anchors.fill: parent; onClicked: { editor.workflow.addStep(modelData.key); menu.close() } }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "workflowEmpty"
        visible: editor.stepCount === 0
        anchors.top: top.bottom; anchors.topMargin: 12
        x: 16; width: parent.width - 32; height: 80
        radius: AppTheme.fieldRadius
        color: AppTheme.surfaceSubtle
        border.color: AppTheme.border
        Text { anchors.centerIn: parent; text: (editor.t.editorEmpty || ""); color: AppTheme.textMuted; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody }
    }

    ListView {
        id: steps
        visible: editor.stepCount > 0
        anchors.top: top.bottom; anchors.topMargin: 12
        anchors.bottom: message.visible ? message.top : parent.bottom
        x: 16; width: parent.width - 32
        clip: true
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        model: editor.workflow ? editor.workflow.stepRows : []
        delegate: Rectangle {
            required property var modelData
            required property int index
            width: steps.width; height: 44; radius: AppTheme.cardRadius
            color: AppTheme.surface
            border.color: AppTheme.border
            Rectangle {
                id: number
                x: 10; anchors.verticalCenter: parent.verticalCenter
                width: 22; height: 22; radius: 11
                color: AppTheme.accent
                Text { anchors.centerIn: parent; text: modelData.number; color: AppTheme.onAccent; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: true }
            }
            LauncherIcon { id: stepGlyph; anchors.left: number.right; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; width: 18; height: 18; name: modelData.icon; color: modelData.tint }
            Text { anchors.left: stepGlyph.right; anchors.leftMargin: 8; anchors.verticalCenter: parent.verticalCenter; text: modelData.label; color: AppTheme.textPrimary; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody }
            Row {
                anchors.right: parent.right; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ToolTextButton { visible: modelData.canUp; text: "↑"; ToolTip.visible: hovered; ToolTip.text: (editor.t.moveUp || ""); onClicked: editor.workflow.moveUp(index) }
                ToolTextButton { visible: modelData.canDown; text: "↓"; ToolTip.visible: hovered; ToolTip.text: (editor.t.moveDown || ""); onClicked: editor.workflow.moveDown(index) }
                ToolTextButton { text: "✕"; ToolTip.visible: hovered; ToolTip.text: (editor.t.remove || ""); onClicked: editor.workflow.removeStep(index) }
            }
        }
    }

    Rectangle {
        id: message
        objectName: "workflowMessage"
        readonly property var m: editor.workflow ? editor.workflow.message : ({})
        visible: m.text !== undefined
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 34; radius: AppTheme.controlRadius
        color: m.kind === "warning" ? AppTheme.warningText : AppTheme.dangerText
        Text { anchors.centerIn: parent; text: message.m.text || ""; color: AppTheme.onAccent; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody }
        // Transient: it goes by itself.
        Timer { running: message.visible; interval: 3000; onTriggered: editor.workflow.dismissMessage() }
    }
}
