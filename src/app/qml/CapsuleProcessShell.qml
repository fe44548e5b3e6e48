import QtQuick
import Kestrova

// The capsule at rest: a thin line at the top centre of its window.
Item {
    Rectangle {
        width: 120
        height: 4
        radius: 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        color: "#E6101418"
        border.color: "#33FFFFFF"
    }
}
