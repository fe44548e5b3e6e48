import QtQuick
import Kestrova

// A choice chip of the image tools (aspect, rotation, position, colour): blue when selected.
Rectangle {
    id: chip
    property string text: ""
    property bool selected: false
    signal clicked()
    width: Math.max(56, label.implicitWidth + 20); height: 28
    radius: AppTheme.controlRadius
    color: selected ? AppTheme.accent : (hover.containsMouse ? AppTheme.controlHover : AppTheme.chipBackground)
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; font.bold: chip.selected
        color: chip.selected ? AppTheme.onAccent : AppTheme.textBody
    }
    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: chip.clicked() }
}
