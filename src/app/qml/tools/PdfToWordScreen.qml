import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// "PDF转Word" (PdfToWordTool): one PDF chosen or dropped, "转换为Word", the outcome as a card
// with open and folder buttons; the footer names the converter found on this machine.
Item {
    id: page
    property var model: null

    ToolFilePicker { id: picker; onPicked: function(files) { if (page.model) page.model.choosePicked(files) } }

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model
            readonly property var t: page.model.labels

            Flickable {
                anchors.fill: parent
                anchors.bottomMargin: footer.height + 8
                contentHeight: column.height + 16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: column
                    x: 16; y: 8
                    width: body.width - 32
                    spacing: 10

                    ToolHeader { icon: "picture_as_pdf"; title: body.vm.title; subtitle: body.t.pdfFooter }

                    DropArea {
                        id: drop
                        width: parent.width
                        height: pickBox.height
                        keys: ["text/uri-list"]
                        onDropped: function(event) { body.vm.chooseDropped(event.urls) }
                        Rectangle {
                            id: pickBox
                            objectName: "pdfPickBox"
                            width: parent.width
                            height: 64
                            radius: AppTheme.fieldRadius
                            color: pickHover.containsMouse ? AppTheme.rowHover : AppTheme.surface
                            border.color: drop.containsDrag || pickHover.containsMouse ? AppTheme.accent : AppTheme.border
                            LauncherIcon { id: pdfIcon; x: 14; anchors.verticalCenter: parent.verticalCenter; width: 24; height: 24; name: "pdf"; color: AppTheme.accent }
                            Column {
                                anchors.left: pdfIcon.right; anchors.leftMargin: 12
                                anchors.right: parent.right; anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    objectName: "pdfName"
                                    width: parent.width
                                    elide: Text.ElideMiddle
                                    text: body.vm.pdfName !== "" ? body.vm.pdfName : body.t.pdfPick
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                    color: body.vm.pdfName !== "" ? AppTheme.textPrimary : AppTheme.textMuted
                                }
                                Text {
                                    visible: body.vm.pdfName !== ""
                                    width: parent.width
                                    elide: Text.ElideMiddle
                                    text: body.vm.sizeText + "  " + body.vm.pdfPath
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted
                                }
                            }
                            MouseArea { id: pickHover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; enabled: !body.vm.busy; onClicked: picker.pickFiles(false, "PDF (*.pdf)") }
                        }
                    }

                    Row {
                        spacing: 8
                        ToolBusyButton {
                            objectName: "pdfConvertButton"
                            text: body.vm.busy ? body.t.pdfConverting : body.t.pdfConvert
                            busy: body.vm.busy
                            enabled: !body.vm.busy && body.vm.pdfPath !== ""
                            onClicked: body.vm.convert()
                        }
                        ToolTextButton { visible: body.vm.busy; text: body.t.pdfCancel; onClicked: body.vm.cancel() }
                    }

                    // The outcome: done (name, "已转换", open, folder) or failed (red, the reason).
                    Rectangle {
                        objectName: "pdfResultCard"
                        visible: body.vm.outputPath !== "" || body.vm.errorText !== ""
                        readonly property bool good: body.vm.outputPath !== ""
                        width: parent.width
                        height: Math.max(76, cardText.implicitHeight + 24)
                        radius: AppTheme.cardRadius
                        color: AppTheme.surfaceSubtle
                        border.color: good ? AppTheme.accent : AppTheme.errorIcon
                        Rectangle {
                            id: badge
                            x: 12; y: 12
                            width: 52; height: 52; radius: AppTheme.badgeRadius
                            color: parent.good ? AppTheme.selectedWash : AppTheme.surface
                            LauncherIcon { anchors.centerIn: parent; width: 26; height: 26; name: parent.parent.good ? "document" : "close"; color: parent.parent.good ? AppTheme.accent : AppTheme.errorIcon }
                        }
                        Column {
                            id: cardText
                            anchors.left: badge.right; anchors.leftMargin: 12
                            anchors.right: parent.right; anchors.rightMargin: 12
                            y: 12
                            spacing: 4
                            Text { text: parent.parent.good ? body.t.pdfDoneTitle : body.t.pdfFailedTitle; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true; color: parent.parent.good ? AppTheme.textPrimary : AppTheme.errorDetail }
                            TextEdit {
                                objectName: "pdfResultText"
                                width: parent.width
                                readOnly: true; selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                text: parent.parent.good ? body.vm.outputName : body.vm.errorText
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                color: parent.parent.good ? AppTheme.textBody : AppTheme.errorDetail
                            }
                            Row {
                                visible: parent.parent.good
                                spacing: 8
                                Text { anchors.verticalCenter: parent.verticalCenter; text: body.t.pdfDoneStatus; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.capsuleSuccess }
                                ToolTextButton { text: body.t.pdfOpen; onClicked: body.vm.openResult() }
                                ToolTextButton { text: body.t.pdfFolder; onClicked: body.vm.openFolder() }
                            }
                        }
                    }
                }
            }

            Text {
                id: footer
                objectName: "pdfFooter"
                anchors.left: parent.left; anchors.leftMargin: 16
                anchors.right: parent.right; anchors.rightMargin: 16
                anchors.bottom: parent.bottom; anchors.bottomMargin: 6
                elide: Text.ElideMiddle
                text: body.vm.footer
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint
            }
        }
    }
}
