import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The process monitor (ProcessMonitorTool): search, sort buttons, the table and the
// confirmation before a process is ended.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model
            readonly property var t: vm.t

            Column {
                id: head
                x: 16; y: 8
                width: body.width - 32
                spacing: 8
                ToolHeader { icon: "task_alt"; title: body.t.procTitle; subtitle: body.t.procSubtitle }
                Row {
                    width: parent.width
                    spacing: 6
                    ToolField {
                        objectName: "procSearch"
                        width: parent.width - sorts.width - spinner.width - 12
                        placeholderText: body.t.procSearch
                        text: body.vm.filter
                        onEdited: function(text) { body.vm.filter = text }
                    }
                    Row {
                        id: sorts
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: [["mem", body.t.procSortMem], ["cpu", body.t.procSortCpu], ["name", body.t.procSortName]]
                            delegate: Rectangle {
                                required property var modelData
                                readonly property bool chosen: body.vm.sortKey === modelData[0]
                                width: label.implicitWidth + 20; height: 28
                                radius: AppTheme.controlRadius
                                color: chosen ? AppTheme.accent : AppTheme.chipBackground
                                Text { id: label; anchors.centerIn: parent; text: parent.modelData[1]; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: parent.chosen ? AppTheme.onAccent : AppTheme.textBody }
                                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: body.vm.sortKey = parent.modelData[0] }
                            }
                        }
                    }
                    BusyIndicator { id: spinner; width: 20; height: 20; running: body.vm.loading; visible: running; anchors.verticalCenter: parent.verticalCenter }
                }
                Text {
                    visible: body.vm.message !== ""
                    text: body.vm.message
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.errorIcon
                }
                Row {
                    width: parent.width
                    Text { width: 70; text: body.t.procPid; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: true; color: AppTheme.textMuted }
                    Text { width: parent.width - 270; text: body.t.procName; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: true; color: AppTheme.textMuted }
                    Text { width: 70; text: body.t.procCpu; horizontalAlignment: Text.AlignRight; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: true; color: AppTheme.textMuted }
                    Text { width: 70; text: body.t.procMem; horizontalAlignment: Text.AlignRight; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; font.bold: true; color: AppTheme.textMuted }
                }
            }

            Text {
                visible: list.count === 0 && !body.vm.loading
                anchors.horizontalCenter: parent.horizontalCenter
                y: head.y + head.height + 30
                text: body.t.procEmpty
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textFaint
            }

            ListView {
                id: list
                objectName: "procList"
                x: 16; y: head.y + head.height + 4
                width: body.width - 32
                height: body.height - y - 8
                clip: true
                model: body.vm.rows
                delegate: Item {
                    required property var modelData
                    width: list.width; height: 28
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        Text { height: 22; verticalAlignment: Text.AlignVCenter; width: 70; text: modelData.pid; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                        Text { height: 22; verticalAlignment: Text.AlignVCenter; width: list.width - 270; elide: Text.ElideRight; text: modelData.name; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textPrimary }
                        Text { height: 22; verticalAlignment: Text.AlignVCenter; width: 70; horizontalAlignment: Text.AlignRight; text: modelData.cpuText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: modelData.cpuColor }
                        Text { height: 22; verticalAlignment: Text.AlignVCenter; width: 70; horizontalAlignment: Text.AlignRight; text: modelData.memText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textBody }
                        Item { width: 10; height: 1 }
                        // Hidden but kept in the row, so that every row's text sits on the same line.
                        Rectangle {
                            opacity: modelData.canEnd ? 1 : 0
                            enabled: modelData.canEnd
                            width: 44; height: 22; radius: 6
                            color: endArea.containsMouse ? AppTheme.rowHover : AppTheme.surface
                            border.color: AppTheme.errorIcon
                            Text { anchors.centerIn: parent; text: body.t.procEnd; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.errorIcon }
                            MouseArea { id: endArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: body.vm.askEnd(modelData.pid) }
                        }
                    }
                }
            }

            // "结束进程": asked before anything is ended.
            Rectangle {
                anchors.fill: parent
                visible: body.vm.confirming
                color: AppTheme.textPrimary
                opacity: 0.4
                MouseArea { anchors.fill: parent }
            }
            Item {
                anchors.fill: parent
                visible: body.vm.confirming
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 64, 380); height: dialog.height + 32
                    radius: AppTheme.cardRadius
                    color: AppTheme.surface
                    Column {
                        id: dialog
                        x: 16; y: 16
                        width: parent.width - 32
                        spacing: 12
                        Text { text: body.t.procEndTitle; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
                        Text { width: parent.width; wrapMode: Text.Wrap; text: body.vm.confirmText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                        Row {
                            anchors.right: parent.right
                            spacing: 8
                            ToolTextButton { text: body.t.procCancel; onClicked: body.vm.cancelEnd() }
                            Button {
                                objectName: "procConfirmEnd"
                                implicitHeight: 30
                                background: Rectangle { radius: AppTheme.controlRadius; color: AppTheme.errorIcon }
                                contentItem: Text { text: body.t.procEnd; color: AppTheme.onAccent; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                                onClicked: body.vm.confirmEnd()
                            }
                        }
                    }
                }
            }
        }
    }
}
