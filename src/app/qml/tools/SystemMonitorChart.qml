import QtQuick
import QtQuick.Shapes
import Kestrova

// A 60-pixel line chart of a 0–100 history: a 2-pixel line in the card's colour over the area
// below it at 10 % opacity. The points come from the view model.
Item {
    id: chart
    property var points: []
    property color tone: AppTheme.textMuted
    height: 60
    Shape {
        anchors.fill: parent
        opacity: 0.1
        ShapePath {
            strokeWidth: -1
            fillColor: chart.tone
            startX: 0; startY: chart.height
            PathPolyline { path: [Qt.point(0, chart.height)].concat(chart.points).concat([Qt.point(chart.width, chart.height)]) }
        }
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 2
            strokeColor: chart.tone
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            PathPolyline { path: chart.points }
        }
    }
}
