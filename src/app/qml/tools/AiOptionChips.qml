import QtQuick
import Kestrova

// A labelled row of choice chips ("风格:", "分析:", ...): the chosen one blue with white text.
Row {
    id: chips
    property string label: ""
    property var options: []      // [{code, name}]
    property string current: ""
    signal chosen(string code)
    spacing: 6
    Text {
        text: chips.label
        anchors.verticalCenter: parent.verticalCenter
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
        color: AppTheme.textMuted
    }
    Repeater {
        model: chips.options
        delegate: Rectangle {
            required property var modelData
            readonly property bool selected: modelData.code === chips.current
            width: chipText.implicitWidth + 20; height: 26
            radius: 13
            color: selected ? AppTheme.accent : (chipMouse.containsMouse ? AppTheme.categoryChipHover : AppTheme.categoryChip)
            Text {
                id: chipText
                anchors.centerIn: parent
                text: parent.modelData.name
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                color: parent.selected ? AppTheme.onAccent : AppTheme.textBody
            }
            MouseArea {
                id: chipMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.chosen(parent.modelData.code)
            }
        }
    }
}
