import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// One download: thumbnail or file icon, name, progress, sizes, its buttons and, once the file
// is complete, its SHA-256 with a copy button.
Rectangle {
    id: row
    property var vm: null
    property int itemId: 0
    property string fileName: ""
    property string savedPath: ""
    property real progress: 0
    property string status: ""
    property string errorText: ""
    property string percentText: ""
    property string sizeText: ""
    property bool isImage: false
    property string sha256: ""
    readonly property bool running: status === "downloading"
    height: content.height + 20
    radius: AppTheme.cardRadius
    color: AppTheme.surface
    border.color: AppTheme.border

    Row {
        id: content
        x: 10; y: 10
        width: row.width - 20
        spacing: 10
        Item {
            width: 36; height: 36
            Image {
                anchors.fill: parent
                visible: row.isImage
                source: row.isImage ? "file://" + row.savedPath : ""
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 72; sourceSize.height: 72
                asynchronous: true
            }
            LauncherIcon { visible: !row.isImage; anchors.centerIn: parent; width: 24; height: 24; name: "file"; color: AppTheme.fileTone }
        }
        Column {
            width: content.width - 46 - buttons.width - 10
            spacing: 4
            Text { width: parent.width; elide: Text.ElideMiddle; text: row.fileName; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
            ProgressBar {
                visible: row.running
                width: parent.width
                from: 0; to: 1
                value: Math.max(0, row.progress)
            }
            Text {
                visible: row.running
                text: row.percentText
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted
            }
            Text { text: row.sizeText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
            Text {
                visible: row.status === "error" && row.errorText !== ""
                width: parent.width; wrapMode: Text.Wrap
                text: row.errorText
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.errorIcon
            }
            Row {
                visible: row.sha256 !== ""
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, content.width - 200)
                    elide: Text.ElideRight
                    text: "SHA-256 " + row.sha256
                    font.family: "monospace"; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textBody
                }
                ToolTextButton { implicitHeight: 22; text: row.vm && row.vm.copied ? row.vm.t.ipCopied : (row.vm ? row.vm.t.dlCopy : ""); onClicked: row.vm.copySha(row.itemId) }
            }
        }
        Row {
            id: buttons
            spacing: 6
            ToolTextButton { visible: row.running; text: row.vm ? row.vm.t.dlCancel : ""; onClicked: row.vm.cancel(row.itemId) }
            ToolTextButton { visible: row.status === "done"; text: row.vm ? row.vm.t.dlOpen : ""; onClicked: row.vm.open(row.itemId) }
            ToolTextButton { visible: row.status === "done"; text: row.vm ? row.vm.t.dlFolder : ""; onClicked: row.vm.reveal(row.itemId) }
            ToolTextButton { visible: row.status === "error"; text: row.vm ? row.vm.t.dlRetry : ""; onClicked: row.vm.retry(row.itemId) }
        }
    }
}
