import QtQuick
import QtQuick.Shapes
import Kestrova

// The working spinner: three quarters of a ring, turned once per flow cycle.
Shape {
    id: spinner

    property real size: 18
    // 0..1 of the flow cycle.
    property real flow: 0

    width: size
    height: size
    rotation: 360 * flow
    ShapePath {
        strokeColor: AppTheme.capsuleCyan
        strokeWidth: 2.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: spinner.size / 2; centerY: spinner.size / 2
            radiusX: spinner.size / 2 - 2; radiusY: spinner.size / 2 - 2
            startAngle: 0; sweepAngle: 270
        }
    }
}
