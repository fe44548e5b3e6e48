import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The download screen (FileDownloadTool): the address, the target folder and the downloads,
// newest first, with progress, speed and the finished file's SHA-256.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model
            readonly property var t: vm.t

            Column {
                id: head
                x: 16; y: 8
                width: body.width - 32
                spacing: 10
                ToolHeader { icon: "download"; title: body.t.dlTitle; subtitle: body.t.dlSubtitle }
                Row {
                    width: parent.width
                    spacing: 8
                    ToolField {
                        objectName: "dlUrl"
                        width: parent.width - dlButton.width - 8
                        placeholderText: body.t.dlHint
                        text: body.vm.url
                        onEdited: function(text) { body.vm.url = text }
                        onAccepted: body.vm.add()
                    }
                    ToolBusyButton { id: dlButton; objectName: "dlAdd"; text: body.t.dlButton; onClicked: body.vm.add() }
                }
                Row {
                    spacing: 8
                    Text { anchors.verticalCenter: parent.verticalCenter; text: body.t.dlSaveTo; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, head.width - 160)
                        elide: Text.ElideMiddle
                        text: body.vm.folderText
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textBody
                    }
                    ToolTextButton { text: body.t.dlChoose; onClicked: body.vm.chooseFolder() }
                }
            }

            Text {
                visible: list.count === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: head.y + head.height + 40
                text: body.t.dlEmpty
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textFaint
            }

            ListView {
                id: list
                objectName: "dlList"
                x: 16
                y: head.y + head.height + 10
                width: body.width - 32
                height: body.height - y - 8
                clip: true
                spacing: 8
                model: body.vm.items
                delegate: FileDownloadRow {
                    required property var model
                    width: list.width
                    vm: body.vm
                    itemId: model.itemId
                    fileName: model.fileName
                    savedPath: model.savedPath
                    progress: model.progress
                    status: model.status
                    errorText: model.errorText
                    percentText: model.percentText
                    sizeText: model.sizeText
                    isImage: model.isImage
                    sha256: model.sha256
                }
            }
        }
    }
}
