import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The scheduled tasks (ScheduledTaskTool): the task cards, the editor and the reminder
// dialog. The tasks fire from the main process's scheduler whether or not this is open.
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

            Item {
                id: header
                x: 16; y: 8
                width: parent.width - 32; height: 36
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.t.cronTitle
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true
                    color: AppTheme.textPrimary
                }
                ToolTextButton {
                    objectName: "cronAdd"
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    text: body.vm.addLabel
                    onClicked: body.vm.add()
                }
            }

            Rectangle {
                id: notice
                objectName: "cronNotice"
                visible: body.vm.notice !== ""
                anchors.top: header.bottom; anchors.topMargin: 6
                x: 16; width: parent.width - 32
                height: visible ? noticeText.implicitHeight + 16 : 0
                radius: AppTheme.controlRadius
                color: AppTheme.dangerWash
                Text {
                    id: noticeText
                    x: 10; y: 8; width: parent.width - 40
                    text: body.vm.notice
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.dangerText
                }
                LauncherIcon {
                    anchors.right: parent.right; anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14; height: 14; name: "close"; color: AppTheme.dangerText
                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: body.vm.dismissNotice() }
                }
            }

            Column {
                visible: body.vm.count === 0
                anchors.centerIn: parent
                spacing: 10
                LauncherIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 56; height: 56; name: "schedule"; color: AppTheme.textFaint }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: body.t.cronNone
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    color: AppTheme.textMuted
                }
                ToolTextButton { anchors.horizontalCenter: parent.horizontalCenter; text: body.vm.addLabel; onClicked: body.vm.add() }
            }

            ListView {
                id: list
                objectName: "cronList"
                anchors.top: notice.visible ? notice.bottom : header.bottom; anchors.topMargin: 8
                anchors.bottom: footer.top; anchors.bottomMargin: 6
                x: 16; width: parent.width - 32
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: body.vm.tasks
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    width: list.width
                    height: cardColumn.implicitHeight + 20
                    radius: AppTheme.cardRadius
                    color: AppTheme.surface
                    border.width: 1
                    border.color: modelData.enabled ? AppTheme.focusRing : AppTheme.border
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: body.vm.openEditor(card.modelData.index) }
                    Column {
                        id: cardColumn
                        x: 12; y: 10
                        width: parent.width - 24
                        spacing: 6
                        Item {
                            width: parent.width; height: 22
                            Row {
                                spacing: 8
                                anchors.verticalCenter: parent.verticalCenter
                                LauncherIcon { width: 18; height: 18; name: card.modelData.icon; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: card.modelData.name
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true
                                    color: card.modelData.enabled ? AppTheme.textPrimary : AppTheme.textFaint
                                }
                            }
                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                Switch {
                                    objectName: "cronSwitch"
                                    scale: 0.7
                                    anchors.verticalCenter: parent.verticalCenter
                                    checked: card.modelData.enabled
                                    onToggled: body.vm.setEnabled(card.modelData.index, checked)
                                }
                                LauncherIcon {
                                    width: 14; height: 14; name: "close"; color: AppTheme.iconMuted
                                    anchors.verticalCenter: parent.verticalCenter
                                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: body.vm.remove(card.modelData.index) }
                                }
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: [card.modelData.actionLabel, card.modelData.intervalLabel]
                                Rectangle {
                                    required property string modelData
                                    width: chipText.implicitWidth + 14; height: 20; radius: 10
                                    color: AppTheme.chipBackground
                                    Text { id: chipText; anchors.centerIn: parent; text: parent.modelData; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textBody }
                                }
                            }
                            Text { visible: card.modelData.next !== ""; text: card.modelData.next; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.accent; height: 20; verticalAlignment: Text.AlignVCenter }
                            Text { visible: card.modelData.last !== ""; text: card.modelData.last; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted; height: 20; verticalAlignment: Text.AlignVCenter }
                        }
                        Row {
                            visible: card.modelData.isCommand
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                width: parent.width - runButton.width - 8
                                height: commandText.implicitHeight + 12
                                radius: AppTheme.controlRadius
                                color: AppTheme.surfaceSubtle
                                Text {
                                    id: commandText
                                    x: 8; y: 6; width: parent.width - 16
                                    text: card.modelData.commandText
                                    elide: Text.ElideRight
                                    font.family: "monospace"; font.pixelSize: AppTheme.fontLabel
                                    color: card.modelData.commandSet ? AppTheme.textPrimary : AppTheme.textFaint
                                }
                                MouseArea { anchors.fill: parent; onClicked: body.vm.openEditor(card.modelData.index) }
                            }
                            ToolTextButton { id: runButton; objectName: "cronRunNow"; text: body.t.cronRunNow; onClicked: body.vm.executeNow(card.modelData.index) }
                        }
                        Text {
                            objectName: "cronOutcome"
                            visible: card.modelData.outcome !== ""
                            text: card.modelData.outcome
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                            color: card.modelData.failed ? AppTheme.dangerText : AppTheme.successText
                        }
                        Rectangle {
                            visible: card.modelData.output !== ""
                            width: parent.width
                            height: Math.min(outputText.implicitHeight, 120) + 12
                            radius: AppTheme.controlRadius
                            color: AppTheme.codePanel
                            clip: true
                            Text {
                                id: outputText
                                x: 8; y: 6; width: parent.width - 16
                                text: card.modelData.output
                                wrapMode: Text.WrapAnywhere
                                font.family: "monospace"; font.pixelSize: AppTheme.fontCaption
                                color: AppTheme.onAccent
                            }
                        }
                    }
                }
            }

            Text {
                id: footer
                anchors.bottom: parent.bottom; anchors.bottomMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                text: body.t.cronFooter
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                color: AppTheme.textFaint
            }

            Rectangle {
                objectName: "cronFlash"
                visible: body.vm.flash !== ""
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: footer.top; anchors.bottomMargin: 8
                width: flashText.implicitWidth + 24; height: 28; radius: 14
                color: AppTheme.successText
                Text { id: flashText; anchors.centerIn: parent; text: body.vm.flash; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.onAccent }
            }

            ScheduledTaskEditor {
                anchors.fill: parent
                z: 3
                visible: body.vm.editing
                vm: body.vm
            }

            // The reminder dialog: shown while the screen is open when a reminder comes due.
            Rectangle {
                objectName: "cronReminder"
                anchors.fill: parent
                z: 4
                visible: body.vm.reminder.title !== undefined
                color: "transparent"
                Rectangle { anchors.fill: parent; color: AppTheme.splashEdge; opacity: 0.4 }
                MouseArea { anchors.fill: parent }
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 360)
                    height: reminderColumn.implicitHeight + 32
                    radius: AppTheme.cardRadius
                    color: AppTheme.surface
                    Column {
                        id: reminderColumn
                        x: 16; y: 16; width: parent.width - 32
                        spacing: 12
                        Row {
                            spacing: 8
                            LauncherIcon { width: 20; height: 20; name: "schedule"; color: AppTheme.warningText }
                            Text { text: body.vm.reminder.title || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
                        }
                        Text { width: parent.width; wrapMode: Text.Wrap; text: body.vm.reminder.text || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                        ToolTextButton { anchors.right: parent.right; text: body.t.cronGotIt; onClicked: body.vm.dismissReminder() }
                    }
                }
            }
        }
    }
}
