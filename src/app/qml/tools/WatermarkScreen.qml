import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The watermark tool (WatermarkTool): images, the mark and its style, a preview of the first
// image as it will be saved, the run and each image's result.
Item {
    id: page
    property var model: null

    ToolFilePicker { id: picker; onPicked: function(files) { page.model.addImages(files) } }
    ToolFilePicker { id: markPicker; onPicked: function(files) { page.model.setMarkImage(files) } }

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

                ToolHeader { icon: "branding_watermark"; title: flick.t.watermarkTitle; subtitle: flick.t.watermarkSubtitle }
                ImagePickArea {
                    objectName: "wmPick"
                    width: parent.width
                    images: flick.vm.images
                    removable: !flick.vm.busy
                    onPick: picker.pickImages(true)
                    onRemove: function(index) { flick.vm.removeImage(index) }
                    onDropped: function(urls) { flick.vm.addImages(urls) }
                }

                WatermarkOptions { width: parent.width; vm: flick.vm; onPickMark: markPicker.pickImages(false) }

                ToolSectionLabel { text: flick.t.preview }
                Rectangle {
                    width: parent.width
                    height: 220
                    radius: AppTheme.fieldRadius
                    color: AppTheme.surfaceSubtle
                    border.color: AppTheme.border
                    Image {
                        objectName: "wmPreview"
                        anchors.fill: parent; anchors.margins: 8
                        source: flick.vm.previewUrl
                        fillMode: Image.PreserveAspectFit
                        cache: false
                        asynchronous: false
                    }
                }

                Row {
                    spacing: 8
                    ToolBusyButton {
                        objectName: "wmButton"
                        text: flick.vm.buttonText
                        busy: flick.vm.busy
                        enabled: flick.vm.canStart
                        onClicked: flick.vm.start()
                    }
                    ToolTextButton { visible: flick.vm.busy; text: flick.t.stop; onClicked: flick.vm.stop() }
                }

                ToolSectionLabel { visible: flick.vm.results.length > 0; text: flick.t.results }
                Repeater {
                    model: flick.vm.results
                    delegate: Rectangle {
                        required property var modelData
                        width: column.width
                        height: 64
                        radius: AppTheme.controlRadius
                        color: AppTheme.surfaceSubtle
                        border.color: modelData.ok ? AppTheme.border : AppTheme.errorIcon
                        Image {
                            id: thumb
                            x: 8; anchors.verticalCenter: parent.verticalCenter
                            width: 48; height: 48
                            visible: modelData.ok
                            source: modelData.thumb
                            fillMode: Image.PreserveAspectCrop
                            sourceSize.width: 96; sourceSize.height: 96
                            asynchronous: true
                            cache: false
                        }
                        LauncherIcon { visible: !modelData.ok; x: 20; anchors.verticalCenter: parent.verticalCenter; name: "close"; color: AppTheme.errorIcon }
                        Column {
                            x: 66; anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 66 - resultActions.width - 16
                            spacing: 2
                            Text { width: parent.width; elide: Text.ElideMiddle; text: modelData.name; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
                            Text { text: modelData.title; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: true; color: modelData.statusColor }
                            Text { width: parent.width; elide: Text.ElideRight; text: modelData.statusText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                        }
                        Row {
                            id: resultActions
                            anchors.right: parent.right; anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            visible: modelData.hasResult
                            ToolTextButton { text: flick.t.open; onClicked: flick.vm.openResult(modelData.index) }
                            ToolTextButton { text: flick.t.folder; onClicked: flick.vm.revealResult(modelData.index) }
                        }
                    }
                }
            }
        }
    }
}
