import QtQuick
import Qt5Compat.GraphicalEffects
import Kestrova

// The main window's content. Launcher mode: the launcher in a rounded frame, with the start-up
// splash over the whole window until it is done. Capsule mode: nothing at all, so the
// transparent window shows through.
Item {
    id: shell

    CapsuleShellState {
        id: shellState
        objectName: "capsuleShellState"
        content: frame
    }

    Item {
        id: frame
        objectName: "launcherFrame"
        anchors.fill: parent
        visible: shellState.launcherShown

        // Rounded clipping needs a shader; the software renderer keeps the square clip. The
        // layer stays on while folded (the frame is hidden then, and draws nothing): turned on
        // with every open, its buffers and effect were made anew each time, most of the time
        // from the hotkey to a painted launcher.
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: frame.width
                height: frame.height
                radius: AppTheme.launcherRadius
            }
        }
        clip: true

        Loader {
            id: launcherLoader
            objectName: "launcherLoader"
            anchors.fill: parent
            // Each fold ends the launcher that was used; the next one is built hidden soon after,
            // so the hotkey only shows it.
            active: shellState.launcherLoaded
            sourceComponent: Launcher {
                onCloseRequested: shellState.closeLauncher()
                // The app panel's workbench entry.
                onChatRequested: if (typeof workbenchWindow !== "undefined" && workbenchWindow) workbenchWindow.open()
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: AppTheme.launcherRadius
            color: "transparent"
            border.width: 1
            border.color: AppTheme.frameEdge
        }
    }

    Loader {
        id: splashLoader
        objectName: "splashLoader"
        anchors.fill: parent
        active: shellState.splash && shellState.launcherShown
        sourceComponent: SplashScreen {
            onDone: shellState.splashDone()
        }
    }
}
