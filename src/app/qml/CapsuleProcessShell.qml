import QtQuick
import Kestrova

// The capsule bar: a thin line at rest, a pill with the current content, the card when grown.
// All decisions are the model's; this file places the three and runs the animations they
// share.
Item {
    id: root

    // Handed in by the capsule process's owner; without it there is nothing to draw.
    property CapsuleProcessShellModel shell: null

    Loader {
        anchors.fill: parent
        active: root.shell !== null
        sourceComponent: barView
        // A focus scope: the open card takes Escape through it.
        focus: true
    }

    Component {
        id: barView

        Item {
            id: view

            readonly property CapsuleShapeMachine shapes: root.shell.shapes

            property real flow: 0
            property real breathing: 0
            // 0..1, peaks once per breathing cycle.
            readonly property real breath: 0.5 + 0.5 * Math.sin(2 * Math.PI * breathing)

            Connections {
                target: view.shapes
                function onEntranceRequested() { pill.enter() }
            }

            NumberAnimation on flow {
                from: 0
                to: 1
                duration: 1800
                loops: Animation.Infinite
                running: view.shapes.flowRunning
            }
            NumberAnimation on breathing {
                from: 0
                to: 1
                duration: 3200
                loops: Animation.Infinite
                running: view.shapes.breathingRunning
            }

            // The whole capsule is one hover region that never takes a click from what lies
            // below it.
            HoverHandler {
                onHoveredChanged: hovered ? root.shell.pointerEntered() : root.shell.pointerExited()
            }

            CapsuleLine {
                objectName: "capsuleLine"
                visible: !view.shapes.isPill
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                shell: root.shell
                breath: view.breath
            }

            CapsulePill {
                id: pill
                objectName: "capsulePill"
                visible: view.shapes.isPill
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                shell: root.shell
                flow: view.flow
                breath: view.breath
            }

            CapsuleCardFrame {
                objectName: "capsuleCard"
                visible: view.shapes.isCard
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                shell: root.shell
            }
        }
    }
}
