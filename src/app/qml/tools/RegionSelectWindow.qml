import QtQuick
import QtQuick.Window
import Kestrova

// The region selection over a frozen screenshot: a frameless window over the whole primary
// screen showing the picture, darkened outside the rectangle being dragged. Releasing the mouse
// hands the rectangle (in this window's coordinates) over; Escape or a right click cancels.
Window {
    id: overlay
    property url shot
    property string hint: ""
    signal selected(real x, real y, real w, real h, real overlayWidth, real overlayHeight)
    signal cancelled()

    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: AppTheme.textPrimary
    x: Screen.virtualX
    y: Screen.virtualY
    width: Screen.width
    height: Screen.height

    property real startX: 0
    property real startY: 0
    property real endX: 0
    property real endY: 0
    property bool dragging: false
    readonly property real selX: Math.min(startX, endX)
    readonly property real selY: Math.min(startY, endY)
    readonly property real selW: Math.abs(endX - startX)
    readonly property real selH: Math.abs(endY - startY)

    Component.onCompleted: { overlay.showFullScreen(); overlay.requestActivate(); keys.forceActiveFocus() }

    Image {
        objectName: "regionShot"
        anchors.fill: parent
        source: overlay.shot
        cache: false
        smooth: false
        fillMode: Image.Stretch
    }

    // The shade outside the selection, in four parts around it.
    Rectangle { color: AppTheme.textPrimary; opacity: 0.45; x: 0; y: 0; width: parent.width; height: overlay.dragging ? overlay.selY : parent.height }
    Rectangle { visible: overlay.dragging; color: AppTheme.textPrimary; opacity: 0.45; x: 0; y: overlay.selY + overlay.selH; width: parent.width; height: parent.height - y }
    Rectangle { visible: overlay.dragging; color: AppTheme.textPrimary; opacity: 0.45; x: 0; y: overlay.selY; width: overlay.selX; height: overlay.selH }
    Rectangle { visible: overlay.dragging; color: AppTheme.textPrimary; opacity: 0.45; x: overlay.selX + overlay.selW; y: overlay.selY; width: parent.width - x; height: overlay.selH }
    Rectangle {
        objectName: "regionFrame"
        visible: overlay.dragging
        x: overlay.selX; y: overlay.selY; width: overlay.selW; height: overlay.selH
        color: "transparent"
        border.width: 2
        border.color: AppTheme.accent
    }

    Rectangle {
        visible: !overlay.dragging && overlay.hint !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 48
        width: hintText.implicitWidth + 32; height: 40
        radius: AppTheme.controlRadius
        color: AppTheme.surface
        Text { id: hintText; anchors.centerIn: parent; text: overlay.hint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
    }

    Item {
        id: keys
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: overlay.cancelled()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.CrossCursor
        onPressed: function(mouse) {
            if (mouse.button === Qt.RightButton) { overlay.cancelled(); return }
            overlay.startX = mouse.x; overlay.startY = mouse.y
            overlay.endX = mouse.x; overlay.endY = mouse.y
            overlay.dragging = true
        }
        onPositionChanged: function(mouse) { if (overlay.dragging) { overlay.endX = mouse.x; overlay.endY = mouse.y } }
        onReleased: function(mouse) {
            if (!overlay.dragging) return
            overlay.dragging = false
            overlay.endX = mouse.x; overlay.endY = mouse.y
            overlay.selected(overlay.selX, overlay.selY, overlay.selW, overlay.selH, overlay.width, overlay.height)
        }
    }
}
