import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The knowledge base dialog (520 × 460): the add form, adding documents, and the entries
// with their loading, error and empty states.
Item {
    id: holder
    property var frame: null
    property var dialog: null
    Loader {
        anchors.fill: parent
        active: holder.frame !== null && holder.dialog !== null
        sourceComponent: Component {
            Item {
                id: layer
                objectName: "workbenchKnowledge"
                readonly property var frame: holder.frame
                readonly property var dialog: holder.dialog

                Rectangle { anchors.fill: parent; color: AppTheme.capsulePanel; opacity: 0.3 }
                MouseArea { anchors.fill: parent }

                ToolFilePicker {
                    id: picker
                    onPicked: files => {
                        for (const f of files)
                            layer.dialog.addFile(f.path)
                    }
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(520, parent.width - 40); height: Math.min(460, parent.height - 40)
                    radius: 16
                    color: AppTheme.surface

                    Column {
                        id: body
                        x: 20; y: 18
                        width: parent.width - 40
                        spacing: 10
                        Text { text: layer.frame.text("knowledgeCard"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true; color: AppTheme.textPrimary }

                        Rectangle {
                            width: parent.width; height: form.height + 20
                            radius: AppTheme.cardRadius
                            color: AppTheme.surfaceSubtle; border.color: AppTheme.border
                            Column {
                                id: form
                                x: 10; y: 10
                                width: parent.width - 20
                                spacing: 8
                                TextField {
                                    objectName: "knowledgeTitle"
                                    width: parent.width
                                    placeholderText: layer.frame.text("titleHint")
                                    text: layer.dialog.title
                                    onTextEdited: layer.dialog.title = text
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                }
                                TextArea {
                                    objectName: "knowledgeContent"
                                    width: parent.width; height: 52
                                    wrapMode: TextEdit.Wrap
                                    placeholderText: layer.frame.text("contentHint")
                                    text: layer.dialog.content
                                    onTextChanged: if (text !== layer.dialog.content) layer.dialog.content = text
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                    background: Rectangle { color: AppTheme.surface; border.color: AppTheme.border; radius: 4 }
                                }
                                Row {
                                    anchors.right: parent.right
                                    spacing: 8
                                    ToolTextButton {
                                        objectName: "knowledgeAddFile"
                                        text: layer.frame.text("addFile")
                                        onClicked: picker.pickFiles(true, layer.frame.text("documentFilter"))
                                    }
                                    ToolTextButton { objectName: "knowledgeAdd"; text: layer.frame.text("add"); onClicked: layer.dialog.add() }
                                }
                            }
                        }
                    }

                    Item {
                        anchors.top: body.bottom; anchors.topMargin: 10
                        anchors.bottom: closeRow.top; anchors.bottomMargin: 10
                        x: 20; width: parent.width - 40

                        BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: layer.dialog.state === "loading"; visible: running }
                        Text {
                            anchors.centerIn: parent
                            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
                            visible: layer.dialog.state === "error" || layer.dialog.state === "empty"
                            text: layer.dialog.state === "error" ? layer.frame.text("loadFailedPrefix") + layer.dialog.error
                                                                  : layer.frame.text("noKnowledge")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                            color: AppTheme.textMuted
                        }
                        ListView {
                            objectName: "knowledgeList"
                            anchors.fill: parent
                            clip: true
                            visible: layer.dialog.state === "filled"
                            model: layer.dialog.entries
                            delegate: Item {
                                required property var modelData
                                required property int index
                                width: ListView.view.width; height: 38
                                LauncherIcon { id: book; name: "document"; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.accent }
                                Text {
                                    anchors.left: book.right; anchors.leftMargin: 10
                                    anchors.right: del.left; anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    elide: Text.ElideRight
                                    text: parent.modelData.title
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                    color: AppTheme.textPrimary
                                }
                                ToolTextButton {
                                    id: del
                                    width: 56
                                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                                    text: layer.frame.text("delete")
                                    onClicked: layer.dialog.remove(parent.index)
                                }
                                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
                            }
                        }
                    }

                    Row {
                        id: closeRow
                        anchors.right: parent.right; anchors.rightMargin: 20
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
                        ToolTextButton { objectName: "knowledgeClose"; text: layer.frame.text("close"); onClicked: layer.frame.closeKnowledge() }
                    }
                }
            }
        }
    }
}
