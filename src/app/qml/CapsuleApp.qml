import QtQuick
import Kestrova

// Root screen of the main process: the capsule shell fills the (transparent) window.
Item {
    id: root
    anchors.fill: parent

    CapsuleShell {
        anchors.fill: parent
    }
}
