import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// A tool's action button: disabled with a small spinner while its work runs.
Button {
    id: button
    property bool busy: false
    enabled: !busy
    implicitHeight: 34
    leftPadding: 16; rightPadding: 16
    background: Rectangle {
        radius: AppTheme.controlRadius
        color: button.enabled ? (button.hovered ? AppTheme.focusRing : AppTheme.accent) : AppTheme.chipBackground
    }
    contentItem: Row {
        spacing: 8
        Rectangle {
            visible: button.busy
            width: 14; height: 14; radius: 7
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            border.width: 2
            border.color: AppTheme.textMuted
            Rectangle { width: 6; height: 6; radius: 3; x: 7; color: AppTheme.accent }
            RotationAnimator on rotation { from: 0; to: 360; duration: 1100; loops: Animation.Infinite; running: button.busy }
        }
        Text {
            text: button.text
            anchors.verticalCenter: parent.verticalCenter
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
            color: button.enabled ? AppTheme.onAccent : AppTheme.textMuted
        }
    }
}
