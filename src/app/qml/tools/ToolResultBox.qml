import QtQuick
import Kestrova

// The outcome of a tool run: selectable text in a box, blue while good, red on failure.
Rectangle {
    id: box
    property string text: ""
    property bool good: true
    property alias textItem: body
    implicitHeight: body.implicitHeight + 24
    radius: AppTheme.fieldRadius
    color: AppTheme.surfaceSubtle
    border.width: 1
    border.color: good ? AppTheme.accent : AppTheme.errorIcon
    TextEdit {
        id: body
        x: 12; y: 12
        width: box.width - 24
        text: box.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
        color: box.good ? AppTheme.textPrimary : AppTheme.errorDetail
    }
}
