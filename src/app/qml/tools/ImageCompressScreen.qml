import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The image compressor (ImageCompressTool): pick or drop images, choose format, quality and
// folder, compress, and see each image's outcome.
Item {
    id: page
    property var model: null

    ToolFilePicker { id: picker; onPicked: function(files) { page.model.addImages(files) } }

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Flickable {
            id: flick
            readonly property var vm: page.model
            readonly property var t: vm.t
            contentHeight: column.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                x: 16; y: 8
                width: flick.width - 32
                spacing: 10

                ToolHeader { icon: "compress"; title: flick.t.compressTitle; subtitle: flick.t.compressSubtitle }
                ImagePickArea {
                    objectName: "compressPick"
                    width: parent.width
                    images: flick.vm.images
                    removable: !flick.vm.busy
                    onPick: picker.pickImages(true)
                    onRemove: function(index) { flick.vm.removeImage(index) }
                    onDropped: function(urls) { flick.vm.addImages(urls) }
                }

                ToolSectionLabel { text: flick.t.outputFormat }
                Row {
                    spacing: 6
                    Repeater {
                        model: [{ key: "jpg", name: "JPG" }, { key: "png", name: "PNG" }, { key: "webp", name: "WebP" }]
                        delegate: Rectangle {
                            required property var modelData
                            readonly property bool selected: flick.vm.format === modelData.key
                            readonly property bool usable: modelData.key !== "webp" || flick.vm.webpEnabled
                            width: 64; height: 28
                            radius: AppTheme.controlRadius
                            color: selected ? AppTheme.accent : AppTheme.chipBackground
                            Text {
                                anchors.centerIn: parent
                                text: modelData.name
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                                font.bold: selected; font.strikeout: !usable
                                color: selected ? AppTheme.onAccent : (usable ? AppTheme.textBody : AppTheme.textFaint)
                            }
                            MouseArea {
                                anchors.fill: parent
                                hoverEnabled: true
                                enabled: !flick.vm.busy
                                cursorShape: usable ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: if (usable) flick.vm.format = modelData.key
                                ToolTip.visible: !usable && containsMouse
                                ToolTip.text: flick.t.webpUnsupported
                            }
                        }
                    }
                }
                Text { visible: !flick.vm.webpEnabled; text: flick.t.webpNote; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }

                ToolSectionLabel { text: flick.t.qualitySection }
                Row {
                    spacing: 10
                    width: parent.width
                    Text { anchors.verticalCenter: parent.verticalCenter; text: flick.t.qualityLabel; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                    Text { anchors.verticalCenter: parent.verticalCenter; width: 40; text: flick.vm.quality + "%"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
                    Slider {
                        objectName: "compressQuality"
                        width: parent.width - 120
                        from: 10; to: 100; stepSize: 10; snapMode: Slider.SnapAlways
                        enabled: !flick.vm.busy
                        value: flick.vm.quality
                        onMoved: flick.vm.quality = value
                    }
                }
                Text { text: flick.vm.qualityHint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }

                ToolSectionLabel { text: flick.t.outputTo }
                Row {
                    spacing: 10
                    width: parent.width
                    Text { anchors.verticalCenter: parent.verticalCenter; width: parent.width - 80; elide: Text.ElideMiddle; text: flick.vm.outputFolderText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                    ToolTextButton { text: flick.t.select; enabled: !flick.vm.busy; onClicked: flick.vm.chooseOutputFolder() }
                }

                Row {
                    spacing: 8
                    ToolBusyButton {
                        objectName: "compressButton"
                        text: flick.vm.buttonText
                        busy: flick.vm.busy
                        enabled: flick.vm.canStart
                        onClicked: flick.vm.start()
                    }
                    ToolTextButton { visible: flick.vm.busy; text: flick.t.stop; onClicked: flick.vm.stop() }
                }

                Repeater {
                    model: flick.vm.images
                    delegate: ImageCompressRow {
                        required property var modelData
                        required property int index
                        width: column.width
                        entry: Object.assign({ openText: flick.t.open, folderText: flick.t.folder }, modelData)
                        onOpenClicked: flick.vm.openResult(index)
                        onFolderClicked: flick.vm.revealResult(index)
                    }
                }
            }
        }
    }
}
