import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The watermark's settings (WatermarkTool): text or image, font, position grid, colour, size,
// opacity and tiling.
Column {
    id: options
    property var vm: null
    // Until the view model arrives every binding reads an empty object.
    readonly property var m: vm || ({})
    readonly property var t: vm ? vm.t : ({})
    signal pickMark()
    spacing: 10

    ToolSectionLabel { text: options.t.watermarkKind || "" }
    Row {
        spacing: 6
        ImageCropChip { objectName: "wmKindText"; text: options.t.kindText || ""; selected: options.m.kind === "text"; onClicked: options.m.kind = "text" }
        ImageCropChip { objectName: "wmKindImage"; text: options.t.kindImage || ""; selected: options.m.kind === "image"; onClicked: options.m.kind = "image" }
    }

    Column {
        visible: options.m.kind === "text"
        width: parent.width
        spacing: 10
        ToolSectionLabel { text: options.t.watermarkText || "" }
        ToolField {
            objectName: "wmText"
            width: parent.width
            text: options.m.text || ""
            onEdited: function(t) { if (options.m.text !== t) options.m.text = t }
        }
        ToolSectionLabel { text: options.t.font || "" }
        ComboBox {
            objectName: "wmFont"
            width: Math.min(parent.width, 320)
            model: options.m.fontFamilies || []
            currentIndex: Math.max(0, (options.m.fontFamilies || []).indexOf(options.m.fontFamily))
            onActivated: function(i) { options.m.fontFamily = options.m.fontFamilies[i] }
        }
        ToolSectionLabel { text: options.t.watermarkColor || "" }
        Row {
            spacing: 6
            Repeater {
                model: options.m.colors || []
                delegate: ImageCropChip {
                    required property var modelData
                    text: modelData.name
                    selected: options.m.color === modelData.key
                    onClicked: options.m.color = modelData.key
                    Rectangle { x: 6; anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: modelData.value; border.color: AppTheme.border }
                }
            }
        }
        Row {
            width: parent.width
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; width: 60; text: options.t.fontSize || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
            Text { anchors.verticalCenter: parent.verticalCenter; width: 36; text: options.m.fontSize || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
            Slider { width: parent.width - 130; from: 12; to: 72; stepSize: 1; value: options.m.fontSize || 12; onMoved: options.m.fontSize = Math.round(value) }
        }
    }

    Column {
        visible: options.m.kind === "image"
        width: parent.width
        spacing: 10
        ImagePickArea {
            width: parent.width
            images: options.m.markImages || []
            removable: false
            onPick: options.pickMark()
            onDropped: function(urls) { options.m.setMarkImage(urls) }
        }
        Row {
            width: parent.width
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; width: 60; text: options.t.markImageSize || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
            Text { anchors.verticalCenter: parent.verticalCenter; width: 36; text: (options.m.imageScale || 0) + "%"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
            Slider { width: parent.width - 130; from: 5; to: 50; stepSize: 1; value: options.m.imageScale || 5; onMoved: options.m.imageScale = Math.round(value) }
        }
    }

    ToolSectionLabel { text: options.t.position || "" }
    Row {
        spacing: 16
        Grid {
            objectName: "wmPositions"
            columns: 3
            spacing: 4
            Repeater {
                model: options.m.positions || []
                delegate: ImageCropChip {
                    required property string modelData
                    width: 64
                    text: (options.m.positionNames || {})[modelData] || ""
                    selected: options.m.position === modelData
                    onClicked: options.m.position = modelData
                }
            }
        }
        CheckBox {
            objectName: "wmTiled"
            anchors.verticalCenter: parent.verticalCenter
            text: options.t.tiled || ""
            checked: options.m.tiled === true
            onToggled: options.m.tiled = checked
        }
    }
    Row {
        width: parent.width
        spacing: 10
        Text { anchors.verticalCenter: parent.verticalCenter; width: 60; text: options.t.opacity || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
        Text { anchors.verticalCenter: parent.verticalCenter; width: 36; text: (options.m.opacity || 0) + "%"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.accent }
        Slider { width: parent.width - 130; from: 5; to: 100; stepSize: 1; value: options.m.opacity || 5; onMoved: options.m.opacity = Math.round(value) }
    }
}
