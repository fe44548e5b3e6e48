import QtQuick
import Kestrova

// A small round button on the pill, lighter under the pointer.
Rectangle {
    id: button

    property string glyph
    property int glyphSize: 9
    signal clicked()

    width: 28
    height: 28
    radius: 14
    color: area.containsMouse ? AppTheme.capsuleButtonHover : AppTheme.capsuleButton
    Text {
        anchors.centerIn: parent
        text: button.glyph
        color: AppTheme.capsuleText
        font.pixelSize: button.glyphSize
        font.letterSpacing: -1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
