import QtQuick

// Thin borders that resize the frameless window through the window manager.
Item {
    id: edges
    readonly property int grip: 5

    component Edge: MouseArea {
        property int edgeSet
        hoverEnabled: true
        onPressed: edges.Window.window.startSystemResize(edgeSet)
    }

    Edge { anchors.left: parent.left; anchors.top: parent.top; anchors.bottom: parent.bottom; width: edges.grip; edgeSet: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor }
    Edge { anchors.right: parent.right; anchors.top: parent.top; anchors.bottom: parent.bottom; width: edges.grip; edgeSet: Qt.RightEdge; cursorShape: Qt.SizeHorCursor }
    Edge { anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.right: parent.right; height: edges.grip; edgeSet: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor }
    Edge { anchors.top: parent.top; anchors.left: parent.left; anchors.right: parent.right; height: 3; edgeSet: Qt.TopEdge; cursorShape: Qt.SizeVerCursor }
    Edge { anchors.right: parent.right; anchors.bottom: parent.bottom; width: 12; height: 12; edgeSet: Qt.RightEdge | Qt.BottomEdge; cursorShape: Qt.SizeFDiagCursor }
    Edge { anchors.left: parent.left; anchors.bottom: parent.bottom; width: 12; height: 12; edgeSet: Qt.LeftEdge | Qt.BottomEdge; cursorShape: Qt.SizeBDiagCursor }
}
