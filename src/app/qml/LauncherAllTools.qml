import QtQuick
import Kestrova

// The all-tools page of a tool tab: category chips over the selected category's tools.
Item {
    id: page
    property MiniWindow model: null
    readonly property var tools: model ? model.categoryTools : []

    Flow {
        id: chips
        x: 14; y: 2
        width: parent.width - 28
        spacing: 6
        Repeater {
            model: page.model ? page.model.categoryChips : []
            delegate: Rectangle {
                required property var modelData
                height: AppTheme.categoryChipHeight; radius: height / 2
                width: chipText.implicitWidth + 28
                color: modelData.selected ? AppTheme.accent : chipHover.containsMouse ? AppTheme.categoryChipHover : AppTheme.categoryChip
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: modelData.label
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: modelData.selected ? AppTheme.onAccent : AppTheme.textBody
                }
                MouseArea { id: chipHover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: page.model.setAllToolsCategory(modelData.key) }
            }
        }
    }

    ListView {
        id: list
        objectName: "allToolsList"
        anchors.top: chips.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.tools
        delegate: LauncherResultRow {
            required property var modelData
            entry: ({ type: "action", title: modelData.name, subtitle: modelData.desc, key: modelData.key, icon: modelData.icon, tint: modelData.tint })
            onClicked: page.model._openTool(modelData.key)
        }
    }

    Text {
        visible: page.tools.length === 0
        anchors.centerIn: list
        text: texts.categoryHasNoTools
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textMuted
    }
}
