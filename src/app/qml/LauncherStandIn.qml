import QtQuick
import Kestrova

// The launcher bar as it looks before its search and tools are wired in.
Rectangle {
    width: 720
    height: 64
    radius: 16
    color: "#F7FFFFFF"
    border.color: "#1A000000"

    Rectangle {
        id: mark
        width: 28
        height: 28
        radius: 14
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        color: AppTheme.accent
        Text {
            anchors.centerIn: parent
            text: "青"
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.bold: true
        }
    }

    Text {
        anchors.left: mark.right
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: "搜索应用、文件、工具，或直接向青梭提问…"
        color: "#8A8F98"
        font.family: AppTheme.fontFamily
        font.pixelSize: 17
    }
}
