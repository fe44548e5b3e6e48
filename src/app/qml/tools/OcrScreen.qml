import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// "OCR 识字" (OcrTool): whole screen after three seconds, a dragged region, or an image file
// chosen or dropped; the text with "复制" and "发送到翻译".
Item {
    id: page
    property var model: null

    ToolFilePicker { id: picker; onPicked: function(files) { if (page.model && files.length > 0) page.model.recognizeFile(files[0].path) } }

    // The overlay covers the launcher while it is up; afterwards the launcher takes the
    // keyboard back.
    Connections {
        target: page.model
        function onLauncherHidden(hidden) {
            const w = page.Window.window
            if (w && !hidden) w.requestActivate()
        }
    }

    Loader {
        objectName: "regionOverlay"
        active: page.model !== null && page.model.selecting
        sourceComponent: RegionSelectWindow {
            shot: page.model.frozenShot
            hint: page.model.labels.ocrRegionHint
            onSelected: function(x, y, w, h, ow, oh) { page.model.finishRegion(x, y, w, h, ow, oh) }
            onCancelled: page.model.cancelRegion()
        }
    }

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Flickable {
            id: flick
            readonly property var vm: page.model
            readonly property var t: page.model.labels
            contentHeight: column.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                x: 16; y: 8
                width: flick.width - 32
                spacing: 10

                ToolHeader { icon: "document_scanner"; title: flick.vm.title; subtitle: flick.t.ocrHint }
                Row {
                    spacing: 8
                    ToolBusyButton {
                        objectName: "ocrCaptureButton"
                        text: flick.vm.busy ? flick.t.ocrCapturing : flick.t.ocrCapture
                        busy: flick.vm.busy
                        onClicked: flick.vm.captureScreen()
                    }
                    ToolBusyButton {
                        objectName: "ocrRegionButton"
                        text: flick.t.ocrRegion
                        enabled: !flick.vm.busy && !flick.vm.selecting
                        onClicked: flick.vm.startRegion()
                    }
                    ToolTextButton {
                        visible: flick.vm.busy
                        text: flick.t.ocrCancel
                        onClicked: flick.vm.cancel()
                    }
                }

                DropArea {
                    id: drop
                    width: parent.width
                    height: pickArea.height
                    keys: ["text/uri-list"]
                    onDropped: function(event) { flick.vm.recognizeDropped(event.urls) }
                    ImagePickArea {
                        id: pickArea
                        objectName: "ocrPickArea"
                        width: parent.width
                        images: []
                        removable: false
                        border.color: drop.containsDrag ? AppTheme.accent : AppTheme.border
                        onPick: picker.pickImages(false)
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 6
                        text: flick.t.ocrDropHint
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint
                    }
                }

                Text {
                    objectName: "ocrStatus"
                    visible: flick.vm.status !== ""
                    text: flick.vm.status
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.accent
                }

                ToolResultBox {
                    objectName: "ocrError"
                    visible: flick.vm.errorText !== ""
                    width: parent.width
                    good: false
                    text: flick.vm.errorText
                }

                Item {
                    visible: flick.vm.hasResult
                    width: parent.width
                    height: resultHead.height
                    Row {
                        id: resultHead
                        spacing: 8
                        ToolSectionLabel { text: flick.t.ocrResultTitle; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: flick.vm.sourceLabel
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Text {
                            visible: flick.vm.copied
                            anchors.verticalCenter: parent.verticalCenter
                            text: flick.t.ocrCopied
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.capsuleSuccess
                        }
                        ToolTextButton { objectName: "ocrCopyButton"; text: flick.t.ocrCopy; enabled: flick.vm.resultText !== ""; onClicked: flick.vm.copyResult() }
                        ToolTextButton { objectName: "ocrTranslateButton"; text: flick.t.ocrSendToTranslate; enabled: flick.vm.resultText !== ""; onClicked: flick.vm.sendToTranslator() }
                    }
                }
                ToolResultBox {
                    objectName: "ocrResult"
                    visible: flick.vm.hasResult
                    width: parent.width
                    text: flick.vm.resultText !== "" ? flick.vm.resultText : flick.t.ocrNoText
                }
            }
        }
    }
}
