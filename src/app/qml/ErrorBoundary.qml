import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// Shows `child` until a UI error is reported while on screen, then an error panel.
Item {
    id: boundary
    property Component child

    ErrorBoundaryState {
        id: state
        onScreen: boundary.visible
    }

    Loader {
        anchors.fill: parent
        active: !state.hasError
        sourceComponent: boundary.child
    }

    Column {
        anchors.centerIn: parent
        visible: state.hasError
        spacing: 8
        width: Math.min(parent.width - 32, 420)

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "⚠"
            color: "#E53935"
            font.pixelSize: 36
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "页面加载异常"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: state.errorText
            font.pixelSize: 11
            maximumLineCount: 3
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            color: "#666"
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重试"
            flat: true
            onClicked: state.retry()
        }
    }
}
