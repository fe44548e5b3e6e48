import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova

// The Excel tool (ExcelTool): choose a workbook or CSV file, see its first rows and size,
// export it. The table shows only the rows the view model read.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: ColumnLayout {
            id: body
            readonly property var vm: page.model
            spacing: 10

            ToolFilePicker {
                id: picker
                onPicked: function(files) { if (files.length > 0) body.vm.openFile(files[0].path) }
            }

            ToolHeader {
                Layout.leftMargin: 16; Layout.topMargin: 8
                icon: "table_chart"
                title: body.vm.title
                subtitle: body.vm.fileName !== "" ? body.vm.fileName + body.vm.sizeText : ""
            }

            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: 16; Layout.rightMargin: 16
                spacing: 8
                ToolBusyButton {
                    objectName: "excelPick"
                    text: body.vm.t.excelPick
                    busy: body.vm.loading
                    onClicked: picker.pickFiles(false, body.vm.fileFilter)
                }
                ToolTextButton {
                    objectName: "excelExportCsv"
                    text: body.vm.t.excelExportCsv
                    enabled: body.vm.fileName !== "" && !body.vm.exporting && !body.vm.loading
                    onClicked: body.vm.chooseFolderAndExport("csv")
                }
                ToolTextButton {
                    objectName: "excelExportXlsx"
                    text: body.vm.t.excelExportXlsx
                    enabled: body.vm.fileName !== "" && !body.vm.exporting && !body.vm.loading
                    onClicked: body.vm.chooseFolderAndExport("xlsx")
                }
                ToolTextButton {
                    text: body.vm.t.excelOpen
                    enabled: body.vm.fileName !== ""
                    onClicked: body.vm.openExternally()
                }
                CheckBox {
                    objectName: "excelHeaderFirst"
                    text: body.vm.t.excelHeaderFirst
                    checked: body.vm.headerFirst
                    onToggled: body.vm.headerFirst = checked
                }
            }

            Text {
                objectName: "excelStatus"
                visible: text !== ""
                Layout.leftMargin: 16
                text: body.vm.status
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                color: body.vm.statusGood ? AppTheme.successText : AppTheme.errorDetail
            }
            Text {
                objectName: "excelError"
                visible: text !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 16; Layout.rightMargin: 16
                wrapMode: Text.Wrap
                text: body.vm.error
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                color: AppTheme.errorDetail
            }

            ToolSectionLabel { Layout.leftMargin: 16; text: body.vm.t.excelPreview }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16; Layout.rightMargin: 16
                radius: AppTheme.fieldRadius
                color: AppTheme.surface
                border.color: AppTheme.border
                id: grid
                clip: true
                readonly property int columns: body.vm.header.length
                readonly property real cellWidth: Math.max(90, (width - 16) / Math.max(1, columns))

                Flickable {
                    anchors.fill: parent; anchors.margins: 8
                    contentWidth: table.width; contentHeight: table.height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    ScrollBar.horizontal: ScrollBar {}
                    Column {
                        id: table
                        Row {
                            Repeater {
                                model: body.vm.header
                                delegate: Rectangle {
                                    required property string modelData
                                    width: grid.cellWidth; height: 28
                                    color: AppTheme.surfaceSubtle
                                    border.color: AppTheme.divider
                                    Text {
                                        anchors.fill: parent; anchors.margins: 6
                                        text: parent.modelData; elide: Text.ElideRight
                                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; font.bold: true
                                        color: AppTheme.textPrimary
                                    }
                                }
                            }
                        }
                        Repeater {
                            objectName: "excelRows"
                            model: body.vm.body
                            delegate: Row {
                                id: rowItem
                                required property var modelData
                                Repeater {
                                    model: rowItem.modelData
                                    delegate: Rectangle {
                                        required property string modelData
                                        width: grid.cellWidth; height: 26
                                        color: AppTheme.surface
                                        border.color: AppTheme.dividerSoft
                                        Text {
                                            anchors.fill: parent; anchors.margins: 6
                                            text: parent.modelData; elide: Text.ElideRight
                                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                                            color: AppTheme.textBody
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                Layout.leftMargin: 16; Layout.bottomMargin: 10
                text: body.vm.t.excelFooter
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                color: AppTheme.textFaint
            }
        }
    }
}
