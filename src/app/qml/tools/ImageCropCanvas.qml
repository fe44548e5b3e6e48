import QtQuick
import Kestrova

// The picture being cropped, turned by the rotation, with the crop rectangle over it: drag
// inside to move it, drag a handle to resize it. Sizes are image pixels in the view model;
// this only scales them to the canvas.
Item {
    id: canvas
    property var vm: null
    readonly property int iw: vm ? vm.imageWidth : 0
    readonly property int ih: vm ? vm.imageHeight : 0
    readonly property real s: iw > 0 && ih > 0 ? Math.min(width / iw, height / ih) : 1
    readonly property real ox: (width - iw * s) / 2
    readonly property real oy: (height - ih * s) / 2
    property point pressAt: Qt.point(0, 0)

    function press(item, mouse) {
        pressAt = item.mapToItem(canvas, mouse.x, mouse.y)
        vm.beginDrag()
    }
    function dragged(item, mouse, handle) {
        const p = item.mapToItem(canvas, mouse.x, mouse.y)
        vm.dragBy(handle, Math.round((p.x - pressAt.x) / s), Math.round((p.y - pressAt.y) / s))
    }

    Rectangle { anchors.fill: parent; radius: AppTheme.fieldRadius; color: AppTheme.surfaceSubtle; border.color: AppTheme.border }

    Image {
        objectName: "cropImage"
        width: canvas.vm ? canvas.vm.shownWidth * canvas.s : 0
        height: canvas.vm ? canvas.vm.shownHeight * canvas.s : 0
        x: canvas.width / 2 - width / 2
        y: canvas.height / 2 - height / 2
        rotation: canvas.vm ? canvas.vm.rotation : 0
        source: canvas.vm ? canvas.vm.source : ""
        autoTransform: true
        sourceSize.width: 1200; sourceSize.height: 1200
        asynchronous: true
        fillMode: Image.Stretch
    }

    Item {
        id: frame
        x: canvas.ox + (canvas.vm ? canvas.vm.cropX : 0) * canvas.s
        y: canvas.oy + (canvas.vm ? canvas.vm.cropY : 0) * canvas.s
        width: (canvas.vm ? canvas.vm.cropWidth : 0) * canvas.s
        height: (canvas.vm ? canvas.vm.cropHeight : 0) * canvas.s

        // The parts of the picture that are cut away, dimmed.
        Rectangle { x: canvas.ox - frame.x; y: canvas.oy - frame.y; width: canvas.iw * canvas.s; height: -y; color: AppTheme.capsulePanel; opacity: 0.45 }
        Rectangle { x: canvas.ox - frame.x; y: frame.height; width: canvas.iw * canvas.s; height: canvas.oy + canvas.ih * canvas.s - frame.y - frame.height; color: AppTheme.capsulePanel; opacity: 0.45 }
        Rectangle { x: canvas.ox - frame.x; y: 0; width: -x; height: frame.height; color: AppTheme.capsulePanel; opacity: 0.45 }
        Rectangle { x: frame.width; y: 0; width: canvas.ox + canvas.iw * canvas.s - frame.x - frame.width; height: frame.height; color: AppTheme.capsulePanel; opacity: 0.45 }

        Rectangle { anchors.fill: parent; color: "transparent"; border.width: 2; border.color: AppTheme.accent }
        MouseArea {
            objectName: "cropMove"
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor
            // The screen scrolls in a Flickable, which would take the drag over otherwise.
            preventStealing: true
            onPressed: function(mouse) { canvas.press(this, mouse) }
            onPositionChanged: function(mouse) { canvas.dragged(this, mouse, "move") }
        }
        Repeater {
            model: [
                { h: "top-left", fx: 0, fy: 0, c: Qt.SizeFDiagCursor }, { h: "top", fx: 0.5, fy: 0, c: Qt.SizeVerCursor },
                { h: "top-right", fx: 1, fy: 0, c: Qt.SizeBDiagCursor }, { h: "right", fx: 1, fy: 0.5, c: Qt.SizeHorCursor },
                { h: "bottom-right", fx: 1, fy: 1, c: Qt.SizeFDiagCursor }, { h: "bottom", fx: 0.5, fy: 1, c: Qt.SizeVerCursor },
                { h: "bottom-left", fx: 0, fy: 1, c: Qt.SizeBDiagCursor }, { h: "left", fx: 0, fy: 0.5, c: Qt.SizeHorCursor }
            ]
            delegate: Rectangle {
                required property var modelData
                objectName: "cropHandle-" + modelData.h
                width: 12; height: 12; radius: 3
                x: frame.width * modelData.fx - width / 2
                y: frame.height * modelData.fy - height / 2
                color: AppTheme.surface
                border.width: 2; border.color: AppTheme.accent
                MouseArea {
                    anchors.fill: parent; anchors.margins: -4
                    cursorShape: modelData.c
                    preventStealing: true
                    onPressed: function(mouse) { canvas.press(this, mouse) }
                    onPositionChanged: function(mouse) { canvas.dragged(this, mouse, modelData.h) }
                }
            }
        }
    }
}
