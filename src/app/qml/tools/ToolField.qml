import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The standard text field of the tool screens: white, outlined, blue when focused; `lines`
// above 1 makes it a wrapping area of that many lines.
Rectangle {
    id: frame
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property int lines: 1
    property bool numeric: false
    signal edited(string text)
    signal accepted()
    implicitHeight: Math.max(36, lines * 20 + 16)
    radius: AppTheme.controlRadius
    color: AppTheme.surface
    border.width: 1
    border.color: area.activeFocus ? AppTheme.accent : AppTheme.border
    opacity: enabled ? 1 : 0.6
    TextArea {
        id: area
        anchors.fill: parent
        leftPadding: 16; rightPadding: 16; topPadding: 8; bottomPadding: 8
        wrapMode: frame.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
        inputMethodHints: frame.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        placeholderTextColor: AppTheme.textFaint
        color: AppTheme.textPrimary
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
        background: Item {}
        onTextChanged: frame.edited(text)
        Keys.onReturnPressed: function(event) {
            if (frame.lines > 1 && (event.modifiers & Qt.ShiftModifier)) { event.accepted = false; return }
            frame.accepted(); event.accepted = true
        }
    }
}
