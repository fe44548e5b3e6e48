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
            color: AppTheme.errorIcon
            font.pixelSize: AppTheme.fontErrorIcon
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: texts.pageLoadFailed
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontHeading
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: state.errorText
            font.pixelSize: AppTheme.fontCaption
            maximumLineCount: 3
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            color: AppTheme.errorDetail
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: texts.retry
            flat: true
            onClicked: state.retry()
        }
    }
}
