import QtQuick
import QtQuick.Shapes
import Kestrova

// One gauge card of the speed test: a 270° arc from 135° in light grey with the coloured part
// sweeping progress × 270°. `progress` animates from 0 to 1 over 800 ms when `animated` and a
// value arrives; otherwise it is 1 with a value and 0 without.
Rectangle {
    id: gauge
    property string title: ""
    property string valueText: "--"
    property color tone: AppTheme.textMuted
    property bool hasValue: false
    property bool animated: true
    property real progress: 0
    radius: AppTheme.cardRadius
    color: AppTheme.surface
    border.color: AppTheme.border
    implicitHeight: 150

    onHasValueChanged: {
        sweep.stop()
        if (!hasValue) { progress = 0; return }
        if (animated) sweep.start(); else progress = 1
    }
    NumberAnimation { id: sweep; target: gauge; property: "progress"; from: 0; to: 1; duration: 800; easing.type: Easing.OutCubic }

    Shape {
        id: arc
        width: 96; height: 96
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        ShapePath {
            strokeWidth: 6; strokeColor: AppTheme.chipBackground; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 48; centerY: 48; radiusX: 42; radiusY: 42; startAngle: 135; sweepAngle: 270 }
        }
        ShapePath {
            strokeWidth: 6; strokeColor: gauge.tone; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 48; centerY: 48; radiusX: 42; radiusY: 42; startAngle: 135; sweepAngle: Math.max(0.01, gauge.progress * 270) }
        }
    }
    // A fast link's figure ("2051.3 Mbps") shrinks to stay inside the ring.
    Text {
        anchors.centerIn: arc
        width: 72
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
        text: gauge.valueText
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: gauge.tone
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: arc.y + arc.height + 6
        text: gauge.title
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted
    }
}
