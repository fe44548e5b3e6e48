import QtQuick
import Kestrova

// Root screen of the capsule process.
Item {
    anchors.fill: parent

    CapsuleProcessShell {
        anchors.fill: parent
    }
}
