import QtQuick
import Kestrova

// A caption row over a section of a tool screen.
Text {
    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; font.bold: true
    color: AppTheme.textMuted
}
