import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// A 40-pixel round button of the search bar that enters once, when the launcher is ready.
Item {
    id: button
    width: AppTheme.roundButtonSize; height: AppTheme.roundButtonSize
    property string icon
    property string tip
    property bool active: false
    property bool entered: false
    signal clicked()

    // Reached with Tab, pressed with Enter or Space, read out by its tip.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.checkable: false
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    opacity: 0
    scale: 0.2
    transform: Translate { id: shift; x: 14 }
    onEnteredChanged: if (entered) entrance.start()
    Component.onCompleted: if (entered) entrance.start()

    ParallelAnimation {
        id: entrance
        readonly property var curve: [0.34, 1.56, 0.64, 1.0, 1.0, 1.0]
        NumberAnimation { target: button; property: "opacity"; to: 1; duration: 480; easing.type: Easing.BezierSpline; easing.bezierCurve: entrance.curve }
        NumberAnimation { target: button; property: "scale"; to: 1; duration: 480; easing.type: Easing.BezierSpline; easing.bezierCurve: entrance.curve }
        NumberAnimation { target: shift; property: "x"; to: 0; duration: 480; easing.type: Easing.BezierSpline; easing.bezierCurve: entrance.curve }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.active ? AppTheme.accent : mouse.containsMouse ? AppTheme.rowHover : AppTheme.surface
        border.color: button.activeFocus ? AppTheme.accent : AppTheme.dividerSoft
        border.width: button.activeFocus ? 2 : 1
        LauncherIcon {
            anchors.centerIn: parent
            width: AppTheme.rowIconSize; height: AppTheme.rowIconSize
            name: button.icon
            color: button.active ? AppTheme.onAccent : AppTheme.textBody
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    // The 64 px bar has no room above or below its controls, and a tip laid over its own
    // button swallows the click: it stands to the left instead.
    ToolTip {
        visible: mouse.containsMouse && button.tip.length > 0
        text: button.tip
        x: -implicitWidth - 8
        y: (button.height - implicitHeight) / 2
    }
}
