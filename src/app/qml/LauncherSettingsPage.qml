import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The launcher's settings page: the section list on the left, the section's rows on the
// right, and over them the editor of a chevron row. While a hotkey row records, the next key
// press goes to it.
FocusScope {
    id: page
    property var model: null
    readonly property var t: model ? model.t : ({})

    Keys.onPressed: function(event) {
        if (page.model && page.model.recording !== "" && page.model.recordKey(event.key, event.modifiers))
            event.accepted = true
        else if (page.model && page.model.editor.key !== undefined && event.key === Qt.Key_Escape) {
            page.model.cancelEdit()
            event.accepted = true
        }
    }
    // What takes the keys while a row records: the page's own item, never a control left
    // over from the editor.
    Item { id: keyTarget; focus: true }
    Connections {
        target: page.model
        function onChanged() {
            if (page.model.recording !== "" || (page.model.editor.key === undefined && !keyTarget.activeFocus && page.activeFocus))
                keyTarget.forceActiveFocus()
        }
    }

    Rectangle {
        id: sidebar
        width: 140
        anchors.top: parent.top; anchors.bottom: parent.bottom
        anchors.left: parent.left; anchors.leftMargin: 10
        radius: AppTheme.fieldRadius
        color: AppTheme.surfaceSubtle
        Column {
            x: 8; y: 8
            width: parent.width - 16
            spacing: 4
            Repeater {
                model: page.model ? page.model.sections : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "section_" + modelData.key
                    width: parent.width; height: AppTheme.sidebarItemHeight; radius: AppTheme.controlRadius
                    color: modelData.selected ? AppTheme.selectedWash : (sectionHover.hovered ? AppTheme.sidebarHover : "transparent")
                    HoverHandler { id: sectionHover }
                    Row {
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        LauncherIcon { width: 16; height: 16; name: modelData.icon; color: modelData.selected ? AppTheme.accent : AppTheme.iconMuted; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: modelData.title; color: modelData.selected ? AppTheme.accent : AppTheme.textBody; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; anchors.verticalCenter: parent.verticalCenter }
                    }
                    MouseArea { anchors.fill: parent; onClicked: page.model.selectSection(modelData.key) }
                }
            }
        }
    }

    Item {
        id: content
        anchors.left: sidebar.right; anchors.leftMargin: 14
        anchors.right: parent.right; anchors.rightMargin: 12
        anchors.top: parent.top; anchors.bottom: parent.bottom
        Text {
            id: heading
            objectName: "settingsTitle"
            text: page.model ? page.model.title : ""
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true; color: AppTheme.textPrimary
        }
        Text {
            anchors.left: heading.right; anchors.leftMargin: 12
            anchors.baseline: heading.baseline
            visible: text !== ""
            text: page.model ? page.model.recordError : ""
            color: AppTheme.dangerText
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
        }
        Flickable {
            id: scroller
            anchors.top: heading.bottom; anchors.topMargin: 8
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            clip: true
            contentHeight: rows.implicitHeight + 12
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // Each section starts at its top.
            readonly property string shownSection: page.model ? page.model.section : ""
            onShownSectionChanged: contentY = 0
            Column {
                id: rows
                width: scroller.width - 8
                // The about section opens with the product's badge.
                Item {
                    visible: page.model !== null && page.model.section === "about"
                    width: parent.width; height: visible ? 92 : 0
                    Rectangle {
                        id: badge
                        width: 56; height: 56; radius: 28
                        anchors.verticalCenter: parent.verticalCenter
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: AppTheme.accent }
                            GradientStop { position: 1.0; color: AppTheme.capsuleCyan }
                        }
                        LauncherIcon { anchors.centerIn: parent; width: 26; height: 26; name: "sparkle"; color: AppTheme.onAccent }
                    }
                    Column {
                        anchors.left: badge.right; anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text { text: (page.t.productLine || ""); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
                        Text { text: (page.t.version || ""); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                    }
                }
                Repeater {
                    model: page.model ? page.model.rows : []
                    delegate: LauncherSettingsTile {
                        required property var modelData
                        objectName: "settingsRow_" + (modelData.key || modelData.title)
                        width: rows.width
                        row: modelData
                        t: page.t
                        onToggled: page.model.toggle(modelData.key)
                        onOpened: {
                            if (modelData.kind === "hotkey")
                                page.model.startRecording(modelData.key)
                            else
                                page.model.edit(modelData.key)
                        }
                    }
                }
            }
        }
    }

    // Clicking beside the editor closes it.
    MouseArea {
        anchors.fill: parent
        visible: editor.visible
        onClicked: page.model.cancelEdit()
    }
    LauncherSettingsEditor {
        id: editor
        objectName: "settingsEditor"
        page: page.model
        anchors.centerIn: content
    }
}
