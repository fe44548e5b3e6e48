import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// A quiet text button of the tool screens (copy, cancel, back, retry).
Button {
    id: button
    flat: true
    implicitHeight: 30
    leftPadding: 10; rightPadding: 10
    background: Rectangle {
        radius: AppTheme.controlRadius
        color: button.hovered ? AppTheme.controlHover : "transparent"
        border.color: AppTheme.border
    }
    contentItem: Text {
        text: button.text
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
        color: button.enabled ? AppTheme.accent : AppTheme.textFaint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
