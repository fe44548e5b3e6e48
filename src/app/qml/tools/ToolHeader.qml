import QtQuick
import Kestrova

// A tool screen's header: icon badge, name and description.
Row {
    property string icon: "sparkle"
    property string title: ""
    property string subtitle: ""
    spacing: 10
    Rectangle {
        width: 36; height: 36; radius: AppTheme.badgeRadius
        color: AppTheme.selectedWash
        LauncherIcon { anchors.centerIn: parent; width: 20; height: 20; name: parent.parent.icon; color: AppTheme.accent }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { text: parent.parent.title; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
        Text { visible: text !== ""; text: parent.parent.subtitle; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
    }
}
