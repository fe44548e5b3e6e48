import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova

// The one frame of the AI tools (translate, write, sheet, summary, vision): option bar,
// input panel, action bar and output panel. The view model decides; this only draws.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: ColumnLayout {
            id: body
            readonly property var vm: page.model
            readonly property string kind: vm.kind
            spacing: 10

            ToolFilePicker {
                id: picker
                onPicked: function(files) {
                    if (files.length === 0) return
                    if (body.kind === "vision") body.vm.loadImage(files[0].path)
                    else body.vm.loadFile(files[0].path)
                }
            }

            ToolHeader {
                Layout.leftMargin: 16; Layout.topMargin: 8
                icon: body.vm.icon
                title: body.vm.title
                subtitle: body.vm.description
            }

            // ---- option bar
            Flow {
                objectName: "aiOptionBar"
                Layout.fillWidth: true
                Layout.leftMargin: 16; Layout.rightMargin: 16
                spacing: 12
                visible: body.kind !== "vision"

                Row {
                    visible: body.kind === "translate"
                    spacing: 8
                    ComboBox {
                        objectName: "aiSource"
                        width: 130
                        model: body.kind === "translate" ? body.vm.languages : []
                        textRole: "name"; valueRole: "code"
                        currentIndex: body.kind === "translate" ? body.vm.languages.findIndex(l => l.code === body.vm.source) : -1
                        onActivated: body.vm.source = currentValue
                    }
                    ToolTextButton {
                        objectName: "aiSwap"
                        text: "⇄"
                        onClicked: body.vm.swap()
                    }
                    ComboBox {
                        objectName: "aiTarget"
                        width: 130
                        model: body.kind === "translate" ? body.vm.languages : []
                        textRole: "name"; valueRole: "code"
                        currentIndex: body.kind === "translate" ? body.vm.languages.findIndex(l => l.code === body.vm.target) : -1
                        onActivated: body.vm.target = currentValue
                    }
                }
                AiOptionChips {
                    visible: body.kind === "write"
                    label: body.vm.t.style
                    options: body.kind === "write" ? body.vm.styles : []
                    current: body.kind === "write" ? body.vm.style : ""
                    onChosen: function(code) { body.vm.style = code }
                }
                AiOptionChips {
                    visible: body.kind === "write"
                    label: body.vm.t.type
                    options: body.kind === "write" ? body.vm.types : []
                    current: body.kind === "write" ? body.vm.type : ""
                    onChosen: function(code) { body.vm.type = code }
                }
                AiOptionChips {
                    visible: body.kind === "sheet" || body.kind === "summary"
                    label: body.kind === "sheet" ? body.vm.t.analysis : body.vm.t.mode
                    options: visible ? body.vm.modes : []
                    current: visible ? body.vm.mode : ""
                    onChosen: function(code) { body.vm.mode = code }
                }
                ToolTextButton {
                    objectName: "aiPickFile"
                    visible: body.kind === "sheet" || body.kind === "summary"
                    text: body.kind === "sheet" ? body.vm.t.readSheet : body.vm.t.pickDocument
                    enabled: visible && !body.vm.loading && !body.vm.busy
                    onClicked: picker.pickFiles(false, body.vm.fileFilter)
                }
            }

            // The document the summary works on, when one is loaded.
            Rectangle {
                objectName: "aiDocument"
                visible: body.kind === "summary" && (body.vm.documentName !== "" || body.vm.loading)
                Layout.fillWidth: true
                Layout.leftMargin: 16; Layout.rightMargin: 16
                implicitHeight: 40
                radius: AppTheme.fieldRadius
                color: AppTheme.selectedWash
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    spacing: 8
                    LauncherIcon { name: "document"; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: body.kind !== "summary" ? "" : (body.vm.loading ? body.vm.t.reading : body.vm.documentName + "  " + body.vm.documentInfo)
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                        color: AppTheme.textBody
                    }
                }
                ToolTextButton {
                    anchors.right: parent.right; anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.vm.t.remove
                    visible: body.kind === "summary" && !body.vm.loading
                    onClicked: body.vm.clearDocument()
                }
            }

            // ---- input panel
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 120
                Layout.maximumHeight: 120
                Layout.leftMargin: 16; Layout.rightMargin: 16
                spacing: 10

                Rectangle {
                    objectName: "aiImageArea"
                    visible: body.kind === "vision"
                    Layout.preferredWidth: 170
                    Layout.fillHeight: true
                    radius: AppTheme.fieldRadius
                    color: AppTheme.surface
                    border.color: AppTheme.border
                    readonly property bool hasImage: body.kind === "vision" && body.vm.hasImage
                    Column {
                        visible: !parent.hasImage
                        anchors.centerIn: parent
                        spacing: 6
                        LauncherIcon { name: "image"; width: 28; height: 28; color: AppTheme.iconMuted; anchors.horizontalCenter: parent.horizontalCenter }
                        Text {
                            text: body.kind === "vision" ? body.vm.pickText : ""
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                            color: AppTheme.textMuted
                        }
                    }
                    Image {
                        visible: parent.hasImage
                        anchors.fill: parent; anchors.margins: 6
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        source: parent.hasImage ? "file://" + body.vm.imagePath : ""
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: picker.pickImages(false)
                    }
                    Rectangle {
                        objectName: "aiRemoveImage"
                        visible: parent.hasImage
                        width: 20; height: 20; radius: 10
                        anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 4
                        color: AppTheme.errorIcon
                        LauncherIcon { anchors.centerIn: parent; width: 12; height: 12; name: "close"; color: AppTheme.onAccent }
                        MouseArea { anchors.fill: parent; onClicked: body.vm.removeImage() }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    radius: AppTheme.controlRadius
                    color: AppTheme.surface
                    border.width: 1
                    border.color: input.activeFocus ? AppTheme.accent : AppTheme.border
                    ScrollView {
                        anchors.fill: parent
                        TextArea {
                            id: input
                            objectName: "aiInput"
                            text: body.vm.input
                            onTextChanged: if (text !== body.vm.input) body.vm.input = text
                            placeholderText: body.vm.hint
                            wrapMode: TextEdit.Wrap
                            leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
                            placeholderTextColor: AppTheme.textFaint
                            color: AppTheme.textPrimary
                            font.family: body.vm.monospace ? "Consolas, DejaVu Sans Mono, monospace" : AppTheme.fontFamily
                            font.pointSize: body.vm.monospace ? 11 : -1
                            font.pixelSize: body.vm.monospace ? -1 : AppTheme.fontBody
                            background: Item {}
                        }
                    }
                }
            }

            // ---- action bar
            Row {
                Layout.leftMargin: 16
                spacing: 10
                ToolBusyButton {
                    objectName: "aiRun"
                    busy: body.vm.busy
                    text: body.vm.busy ? body.vm.busyText : body.vm.runText
                    onClicked: body.vm.run()
                }
                Text {
                    objectName: "aiProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: body.vm.progress
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.textMuted
                }
            }

            // ---- output panel
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 140
                Layout.leftMargin: 16; Layout.rightMargin: 16; Layout.bottomMargin: 12
                radius: AppTheme.fieldRadius
                color: AppTheme.surfaceSubtle
                border.color: AppTheme.border

                Text {
                    id: outTitle
                    x: 12; y: 10
                    text: body.vm.outputTitle
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; font.bold: true
                    color: AppTheme.textBody
                }
                ToolTextButton {
                    objectName: "aiCopy"
                    anchors.right: parent.right; anchors.rightMargin: 8
                    y: 4
                    text: body.vm.showCopied && body.vm.copier.copied ? body.vm.t.copied : body.vm.t.copy
                    onClicked: body.vm.copyResult()
                }
                Item {
                    anchors.fill: parent
                    anchors.topMargin: 38; anchors.margins: 12
                    readonly property bool waiting: body.vm.busy && body.vm.streamText === ""

                    Row {
                        visible: parent.waiting
                        anchors.centerIn: parent
                        spacing: 8
                        BusyIndicator { width: 24; height: 24; running: parent.visible }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: body.vm.progress !== "" ? body.vm.busyText + " " + body.vm.progress : body.vm.busyText
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                            color: AppTheme.textMuted
                        }
                    }
                    ScrollView {
                        anchors.fill: parent
                        visible: !parent.waiting
                        TextArea {
                            objectName: "aiOutput"
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            background: Item {}
                            padding: 0
                            readonly property bool showingError: !body.vm.busy && body.vm.error !== ""
                            textFormat: (!showingError && body.vm.markdown) ? TextEdit.MarkdownText : TextEdit.PlainText
                            text: body.vm.busy ? body.vm.streamText : (showingError ? body.vm.error : body.vm.result)
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                            color: showingError ? AppTheme.errorDetail : AppTheme.textPrimary
                        }
                    }
                }
            }
        }
    }
}
