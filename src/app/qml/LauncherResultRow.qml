import QtQuick
import Kestrova

// One row of the launcher's result list (or of a tool list), drawn from its fields.
Item {
    id: row
    property var entry: ({ type: "empty", text: "" })
    // The highlighted file or application of the result list.
    property bool selected: false
    // The row Enter acts on: drawn with the focus ring.
    property bool current: false
    signal clicked()
    signal hovered()
    signal revealClicked()

    readonly property string kind: entry.type
    readonly property bool isCard: kind === "file" || kind === "app" || kind === "action" || kind === "ai" || kind === "config" || kind === "send" || kind === "clip"
    readonly property string plainTitle: kind === "file" || kind === "app" ? (entry.name || "") : (entry.title || entry.text || "")

    Accessible.role: isCard ? Accessible.ListItem : Accessible.StaticText
    Accessible.name: plainTitle
    Accessible.description: isCard ? (kind === "file" ? (entry.folder || "") : kind === "app" ? (entry.path || "") : (entry.subtitle || "")) : ""
    Accessible.selected: current
    Accessible.onPressAction: if (isCard) row.clicked()
    width: ListView.view ? ListView.view.width : 600
    height: kind === "header" ? AppTheme.headerRowHeight
          : kind === "group" ? AppTheme.groupRowHeight
          : kind === "spinner" || kind === "empty" ? AppTheme.messageRowHeight
          : AppTheme.resultRowHeight

    Text {
        visible: row.kind === "header" || row.kind === "group"
        anchors.left: parent.left
        anchors.leftMargin: row.kind === "header" ? 14 : 18
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        text: row.entry.text || ""
        color: row.kind === "header" ? AppTheme.textMuted : AppTheme.textFaint
        font.family: AppTheme.fontFamily
        font.pixelSize: row.kind === "header" ? AppTheme.fontLabel : AppTheme.fontCaption
        font.bold: row.kind === "header"
    }

    Row {
        visible: row.kind === "spinner" || row.kind === "empty"
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            visible: row.kind === "spinner"
            width: 14; height: 14; radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: AppTheme.accent
            anchors.verticalCenter: parent.verticalCenter
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: row.kind === "spinner" }
            Rectangle { width: 5; height: 5; color: AppTheme.surface; anchors.top: parent.top; anchors.right: parent.right }
        }
        Text {
            text: row.entry.text || ""
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
        }
    }

    Rectangle {
        id: card
        visible: row.isCard
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: AppTheme.cardRadius
        color: row.selected || row.current ? AppTheme.rowSelected : hover.containsMouse ? AppTheme.rowHover : "transparent"
        border.width: row.current ? 2 : 0
        border.color: AppTheme.accent

        Rectangle {
            id: badge
            width: AppTheme.badgeSize; height: AppTheme.badgeSize; radius: AppTheme.badgeRadius
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            readonly property color tone: row.kind === "file" ? (row.entry.color || AppTheme.fileTone)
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
                width: AppTheme.rowIconSize; height: AppTheme.rowIconSize
                name: row.kind === "file" ? (row.entry.icon || "file")
                    : row.kind === "app" ? "app"
                    : row.kind === "config" ? "settings"
                    : row.kind === "send" ? "sparkle"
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
                // One line: an AI suggestion can be a whole paragraph.
                maximumLineCount: 1
                // Files and applications come with the matched characters already marked.
                textFormat: row.entry.titleHtml !== undefined ? Text.StyledText : Text.PlainText
                text: row.entry.titleHtml !== undefined ? row.entry.titleHtml : row.plainTitle
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontRowTitle
            }
            Text {
                width: parent.width
                elide: Text.ElideMiddle
                text: row.kind === "file" ? (row.entry.folder || "") : row.kind === "app" ? (row.entry.path || "") : (row.entry.subtitle || "")
                color: AppTheme.textMuted
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontCaption
            }
        }

        // Over the texts, which take hover events of their own (a file name is styled text),
        // and under the reveal button, which keeps its clicks.
        MouseArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: row.hovered()
            onClicked: row.clicked()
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
                color: AppTheme.iconChevron
                lineWidth: 2
            }
            Rectangle {
                visible: row.kind === "file"
                anchors.fill: parent
                radius: AppTheme.controlRadius
                color: reveal.containsMouse ? AppTheme.revealHover : "transparent"
                LauncherIcon { anchors.centerIn: parent; width: 17; height: 17; name: "folder"; color: AppTheme.iconReveal }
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
