import QtQuick
import Kestrova

// One row of the launcher's result list, drawn from the row map the view model builds.
Item {
    id: row
    property var entry: ({ type: "empty", text: "" })
    signal clicked()
    signal hovered()
    signal revealClicked()

    readonly property string kind: entry.type
    function htmlText(s) { return (s || "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
    width: ListView.view ? ListView.view.width : 600
    height: kind === "header" ? 30 : kind === "group" ? 24 : kind === "spinner" || kind === "empty" ? 44 : 52

    Text {
        visible: row.kind === "header" || row.kind === "group"
        anchors.left: parent.left
        anchors.leftMargin: row.kind === "header" ? 14 : 18
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        text: row.entry.text || ""
        color: row.kind === "header" ? "#8A8F98" : "#A0A6B0"
        font.family: AppTheme.fontFamily
        font.pixelSize: row.kind === "header" ? 12 : 11
        font.bold: row.kind === "header"
    }

    Row {
        visible: row.kind === "spinner" || row.kind === "empty"
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            visible: row.kind === "spinner"
            width: 14; height: 14; radius: 7
            color: "transparent"
            border.width: 2
            border.color: AppTheme.accent
            anchors.verticalCenter: parent.verticalCenter
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: row.kind === "spinner" }
            Rectangle { width: 5; height: 5; color: "white"; anchors.top: parent.top; anchors.right: parent.right }
        }
        Text {
            text: row.entry.text || ""
            color: "#8A8F98"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }

    Rectangle {
        id: card
        visible: row.kind === "file" || row.kind === "app" || row.kind === "action" || row.kind === "ai"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 10
        color: row.entry.selected ? "#EAF2FD" : hover.containsMouse ? "#F4F6F9" : "transparent"

        MouseArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: row.hovered()
            onClicked: row.clicked()
        }

        Rectangle {
            id: badge
            width: 34; height: 34; radius: 9
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            readonly property color tone: row.kind === "file" ? (row.entry.color || "#7F8FA6")
                                        : (row.entry.tint || AppTheme.accent)
            color: "transparent"
            // A light wash of the entry's own colour.
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: badge.tone
                opacity: 0.13
            }
            LauncherIcon {
                anchors.centerIn: parent
                width: 20; height: 20
                name: row.kind === "file" ? (row.entry.icon || "file")
                    : row.kind === "app" ? "app"
                    : row.entry.icon ? row.entry.icon : row.kind === "ai" ? "sparkle" : "bolt"
                color: badge.tone
            }
        }

        Column {
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                elide: Text.ElideRight
                textFormat: row.kind === "file" ? Text.StyledText : Text.PlainText
                text: row.kind === "file"
                      ? row.htmlText(row.entry.before) + "<b><font color=\"#2F6FEB\">" + row.htmlText(row.entry.match) + "</font></b>" + row.htmlText(row.entry.after)
                      : row.kind === "app" ? (row.entry.name || "") : (row.entry.title || "")
                color: "#1F2329"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Text {
                width: parent.width
                elide: Text.ElideMiddle
                text: row.kind === "file" ? (row.entry.folder || "") : row.kind === "app" ? (row.entry.path || "") : (row.entry.subtitle || "")
                color: "#8A8F98"
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
            }
        }

        Item {
            id: trailing
            width: 32; height: 32
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            LauncherIcon {
                visible: row.kind !== "file"
                anchors.centerIn: parent
                width: 16; height: 16
                name: "chevron"
                color: "#B0B6BF"
                lineWidth: 2
            }
            Rectangle {
                visible: row.kind === "file"
                anchors.fill: parent
                radius: 8
                color: reveal.containsMouse ? "#DDE6F5" : "transparent"
                LauncherIcon { anchors.centerIn: parent; width: 17; height: 17; name: "folder"; color: "#5B8DEF" }
                MouseArea {
                    id: reveal
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: row.revealClicked()
                }
            }
        }
    }
}
