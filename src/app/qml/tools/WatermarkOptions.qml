import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The watermark's settings (WatermarkTool): text or image, font, position grid, colour, size,
// opacity and tiling.
Column {
    id: options
    property var vm: null
    readonly property var t: vm ? vm.t : ({})
    signal pickMark()
    spacing: 10

    ToolSectionLabel { text: options.t.watermarkKind }
    Row {
        spacing: 6
        ImageCropChip { objectName: "wmKindText"; text: options.t.kindText; selected: options.vm.kind === "text"; onClicked: options.vm.kind = "text" }
        ImageCropChip { objectName: "wmKindImage"; text: options.t.kindImage; selected: options.vm.kind === "image"; onClicked: options.vm.kind = "image" }
    }

    Column {
        visible: options.vm.kind === "text"
        width: parent.width
        spacing: 10
        ToolSectionLabel { text: options.t.watermarkText }
        ToolField {
            objectName: "wmText"
            width: parent.width
            text: options.vm.text
            onEdited: function(t) { if (options.vm.text !== t) options.vm.text = t }
        }
        ToolSectionLabel { text: options.t.font }
        ComboBox {
            objectName: "wmFont"
            width: Math.min(parent.width, 320)
            model: options.vm.fontFamilies
            currentIndex: Math.max(0, options.vm.fontFamilies.indexOf(options.vm.fontFamily))
            onActivated: function(i) { options.vm.fontFamily = options.vm.fontFamilies[i] }
        }
        ToolSectionLabel { text: options.t.watermarkColor }
        Row {
            spacing: 6
            Repeater {
                model: options.vm.colors
                delegate: ImageCropChip {
                    required property var modelData
                    text: modelData.name
                    selected: options.vm.color === modelData.key
                    onClicked: options.vm.color = modelData.key
                    Rectangle { x: 6; anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: modelData.value; border.color: AppTheme.border }
                }
            }
        }
        Row {
            width: parent.width
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; width: 60; text: options.t.fontSize; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
            Text { anchors.verticalCenter: parent.verticalCenter; width: 36; text: options.vm.fontSize; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
            Slider { width: parent.width - 130; from: 12; to: 72; stepSize: 1; value: options.vm.fontSize; onMoved: options.vm.fontSize = Math.round(value) }
        }
    }

    Column {
        visible: options.vm.kind === "image"
        width: parent.width
        spacing: 10
        ImagePickArea {
            width: parent.width
            images: options.vm.markImages
            removable: false
            onPick: options.pickMark()
            onDropped: function(urls) { options.vm.setMarkImage(urls) }
        }
        Row {
            width: parent.width
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; width: 60; text: options.t.markImageSize; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
            Text { anchors.verticalCenter: parent.verticalCenter; width: 36; text: options.vm.imageScale + "%"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
            Slider { width: parent.width - 130; from: 5; to: 50; stepSize: 1; value: options.vm.imageScale; onMoved: options.vm.imageScale = Math.round(value) }
        }
    }

    ToolSectionLabel { text: options.t.position }
    Row {
        spacing: 16
        Grid {
            objectName: "wmPositions"
            columns: 3
            spacing: 4
            Repeater {
                model: options.vm.positions
                delegate: ImageCropChip {
                    required property string modelData
                    width: 64
                    text: options.vm.positionNames[modelData]
                    selected: options.vm.position === modelData
                    onClicked: options.vm.position = modelData
                }
            }
        }
        CheckBox {
            objectName: "wmTiled"
            anchors.verticalCenter: parent.verticalCenter
            text: options.t.tiled
            checked: options.vm.tiled
            onToggled: options.vm.tiled = checked
        }
    }
    Row {
        width: parent.width
        spacing: 10
        Text { anchors.verticalCenter: parent.verticalCenter; width: 60; text: options.t.opacity; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
        Text { anchors.verticalCenter: parent.verticalCenter; width: 36; text: options.vm.opacity + "%"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
        Slider { width: parent.width - 130; from: 5; to: 100; stepSize: 1; value: options.vm.opacity; onMoved: options.vm.opacity = Math.round(value) }
    }
}
