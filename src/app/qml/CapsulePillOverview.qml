import QtQuick
import Kestrova

// Nothing else to show: the sparkle tile (a click opens the workbench), the clock and date,
// and the weather.
Item {
    id: overview

    property CapsuleContent content: null
    property CapsuleProcessShellModel shell: null

    // Without the model there is nothing to draw.
    Loader {
        anchors.fill: parent
        active: overview.content !== null
        sourceComponent: Component {
            Item {
                Rectangle {
                    id: tile
                    width: 30
                    height: 30
                    radius: 9
                    anchors.verticalCenter: parent.verticalCenter
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: AppTheme.capsuleIndigo }
                        GradientStop { position: 1.0; color: AppTheme.capsuleCyan }
                    }
                    Text {
                        anchors.centerIn: parent
                        text: "✦"
                        color: AppTheme.capsuleText
                        font.pixelSize: 15
                    }
                    MouseArea {
                        objectName: "capsuleOpenMain"
                        anchors.fill: parent
                        enabled: overview.shell !== null
                        cursorShape: Qt.PointingHandCursor
                        onClicked: overview.shell.openMain()
                    }
                }
                Column {
                    x: tile.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overview.content.clockShown
                    Text {
                        text: overview.content.clockText
                        color: AppTheme.capsuleText
                        font.pixelSize: 17
                        font.bold: true
                    }
                    Text {
                        text: overview.content.dateText
                        color: AppTheme.capsuleTextDim
                        font.pixelSize: 11
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    visible: overview.content.weatherShown
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: overview.content.city
                        color: AppTheme.capsuleTextDim
                        font.pixelSize: 12
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: overview.content.weatherText
                        color: AppTheme.capsuleTextSoft
                        font.pixelSize: 12
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: overview.content.temperatureText
                        color: AppTheme.capsuleText
                        font.pixelSize: 16
                    }
                }
            }
        }
    }
}
