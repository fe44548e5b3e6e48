import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The image cropper (ImageCropTool): one image, the crop rectangle with handles, exact pixel
// fields, aspect presets and rotation, then the saved result or the error with a retry.
Item {
    id: page
    property var model: null

    ToolFilePicker { id: picker; onPicked: function(files) { page.model.setImage(files) } }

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

                ToolHeader { icon: "crop"; title: flick.t.cropTitle; subtitle: flick.t.cropSubtitle }
                ImagePickArea {
                    visible: !flick.vm.hasImage
                    width: parent.width
                    images: flick.vm.images
                    removable: false
                    onPick: picker.pickImages(false)
                    onDropped: function(urls) { flick.vm.setImage(urls) }
                }

                // The source: name, size, and choosing another.
                Row {
                    visible: flick.vm.hasImage
                    width: parent.width
                    spacing: 10
                    Column {
                        width: parent.width - 100
                        anchors.verticalCenter: parent.verticalCenter
                        Text { width: parent.width; elide: Text.ElideMiddle; text: flick.vm.images.length ? flick.vm.images[0].name : ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
                        Text { objectName: "cropSourceText"; text: flick.vm.sourceText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                    }
                    ToolTextButton { text: flick.t.chooseAgain; enabled: !flick.vm.busy; onClicked: picker.pickImages(false) }
                }

                ImageCropCanvas {
                    objectName: "cropCanvas"
                    visible: flick.vm.hasImage
                    vm: flick.vm
                    width: parent.width
                    height: 280
                }
                Text { objectName: "cropPreviewText"; visible: flick.vm.hasImage; text: flick.vm.previewText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textBody }

                ToolSectionLabel { visible: flick.vm.hasImage; text: flick.t.aspectSection }
                Row {
                    visible: flick.vm.hasImage
                    spacing: 6
                    Repeater {
                        model: [{ key: "free", name: flick.t.aspectFree }, { key: "1:1", name: "1:1" }, { key: "4:3", name: "4:3" }, { key: "16:9", name: "16:9" }]
                        delegate: ImageCropChip { required property var modelData; text: modelData.name; selected: flick.vm.aspect === modelData.key; onClicked: flick.vm.aspect = modelData.key }
                    }
                }
                ToolSectionLabel { visible: flick.vm.hasImage; text: flick.t.rotateSection }
                Row {
                    visible: flick.vm.hasImage
                    spacing: 6
                    Repeater {
                        model: [0, 90, 180, 270]
                        delegate: ImageCropChip { required property int modelData; text: modelData + "deg"; selected: flick.vm.rotation === modelData; onClicked: flick.vm.rotation = modelData }
                    }
                }

                ToolSectionLabel { visible: flick.vm.hasImage; text: flick.t.sizeSection }
                Repeater {
                    model: flick.vm.hasImage ? [
                        { key: "cropWidth", label: flick.t.cropWidth, from: 1, to: flick.vm.imageWidth - flick.vm.cropX },
                        { key: "cropHeight", label: flick.t.cropHeight, from: 1, to: flick.vm.imageHeight - flick.vm.cropY },
                        { key: "cropX", label: flick.t.cropLeft, from: 0, to: flick.vm.imageWidth - flick.vm.cropWidth },
                        { key: "cropY", label: flick.t.cropTop, from: 0, to: flick.vm.imageHeight - flick.vm.cropHeight }
                    ] : []
                    delegate: Row {
                        required property var modelData
                        width: column.width
                        spacing: 10
                        Text { anchors.verticalCenter: parent.verticalCenter; width: 48; text: modelData.label; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                        Slider {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 150
                            from: modelData.from; to: Math.max(modelData.from, modelData.to); stepSize: 1
                            value: flick.vm[modelData.key]
                            onMoved: flick.vm[modelData.key] = Math.round(value)
                        }
                        ToolField {
                            objectName: "cropField-" + modelData.key
                            anchors.verticalCenter: parent.verticalCenter
                            width: 80
                            numeric: true
                            text: String(flick.vm[modelData.key])
                            onAccepted: { const n = parseInt(text); if (!isNaN(n)) flick.vm[modelData.key] = n; text = String(flick.vm[modelData.key]) }
                        }
                    }
                }

                ToolBusyButton {
                    objectName: "cropButton"
                    visible: flick.vm.hasImage
                    text: flick.vm.buttonText
                    busy: flick.vm.busy
                    onClicked: flick.vm.crop()
                }

                // The outcome: the saved crop, or the error with a retry.
                Rectangle {
                    objectName: "cropResult"
                    visible: flick.vm.output !== "" || flick.vm.error !== ""
                    readonly property bool good: flick.vm.output !== ""
                    width: parent.width
                    height: 76
                    radius: AppTheme.fieldRadius
                    color: AppTheme.surfaceSubtle
                    border.color: good ? AppTheme.border : AppTheme.errorIcon
                    Image {
                        id: resultThumb
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: 56; height: 56
                        visible: parent.good
                        source: flick.vm.outputUrl
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: 112; sourceSize.height: 112
                        cache: false
                    }
                    LauncherIcon { visible: !parent.good; x: 26; anchors.verticalCenter: parent.verticalCenter; name: "close"; color: AppTheme.errorIcon }
                    Column {
                        x: 78; anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 78 - actionsRow.width - 16
                        spacing: 2
                        Text { text: parent.parent.good ? flick.t.cropResult : flick.t.cropFailedTitle; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.textPrimary }
                        Text { visible: parent.parent.good; text: flick.vm.resultSubtitle; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                        Text { width: parent.width; wrapMode: Text.Wrap; text: parent.parent.good ? flick.t.saved : flick.vm.error; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: flick.vm.statusColor }
                    }
                    Row {
                        id: actionsRow
                        anchors.right: parent.right; anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        ToolTextButton { visible: !parent.parent.good; text: flick.t.retry; onClicked: flick.vm.retry() }
                        ToolTextButton { visible: parent.parent.good; text: flick.t.open; onClicked: flick.vm.openResult() }
                        ToolTextButton { visible: parent.parent.good; text: flick.t.folder; onClicked: flick.vm.revealResult() }
                    }
                }
            }
        }
    }
}
