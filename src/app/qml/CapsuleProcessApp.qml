import QtQuick
import Kestrova

// Root screen of the capsule process; its owner hands in the bar's model.
Item {
    id: app

    property CapsuleProcessShellModel shell: null

    anchors.fill: parent

    CapsuleProcessShell {
        anchors.fill: parent
        shell: app.shell
    }
}
