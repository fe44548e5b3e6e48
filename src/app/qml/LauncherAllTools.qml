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
                height: 28; radius: 14
                width: chipText.implicitWidth + 28
                color: modelData.selected ? AppTheme.accent : chipHover.containsMouse ? "#E8ECF2" : "#F0F2F5"
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: modelData.label
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                    color: modelData.selected ? "white" : "#41464F"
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
        text: "该分类暂无工具"
        font.family: AppTheme.fontFamily; font.pixelSize: 13; color: "#8A8F98"
    }
}
