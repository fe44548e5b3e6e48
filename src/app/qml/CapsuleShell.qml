import QtQuick
import Kestrova

// The main window's content: the launcher, with the splash over it at start.
Item {
    id: shell

    LauncherStandIn {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
    }

    Loader {
        id: splashLoader
        anchors.fill: parent
        active: true
        sourceComponent: SplashScreen {
            onDone: splashLoader.active = false
        }
    }
}
