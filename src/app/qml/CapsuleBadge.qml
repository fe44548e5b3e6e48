import QtQuick
import QtQuick.Shapes
import Kestrova

// The round outcome badge: a tick on green, or a cross on red.
Rectangle {
    id: badge

    property bool success: true

    width: 20
    height: 20
    radius: 10
    color: badge.success ? AppTheme.capsuleSuccess : AppTheme.capsuleError
    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: AppTheme.capsuleText
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg {
                path: badge.success ? "M 5.5 10.5 L 8.8 13.5 L 14.5 7"
                              : "M 6.5 6.5 L 13.5 13.5 M 13.5 6.5 L 6.5 13.5"
            }
        }
    }
}
