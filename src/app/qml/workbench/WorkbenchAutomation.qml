import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The automation page: the recording bar and the workflow cards (or the empty state), or the
// step editor of the open workflow; the page's notices at the bottom. It draws `page`
// (AutomationPage) and decides nothing.
Item {
    id: holder
    property var page: null

    // A round icon button with a tooltip.
    component IconButton: Rectangle {
        id: iconButton
        property string icon
        property string tip
        property color tint: AppTheme.iconMuted
        signal clicked()
        width: 32; height: 32; radius: 16
        color: iconArea.containsMouse ? AppTheme.rowHover : "transparent"
        LauncherIcon { anchors.centerIn: parent; name: iconButton.icon; color: iconButton.tint; width: 17; height: 17 }
        MouseArea {
            id: iconArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: iconButton.clicked()
            ToolTip.visible: containsMouse
            ToolTip.text: iconButton.tip
        }
    }

    // The start and stop buttons: filled, or outlined in red while recording.
    component RecordButton: Button {
        id: recordButton
        property bool stopping: false
        implicitHeight: 34
        leftPadding: 14; rightPadding: 14
        background: Rectangle {
            radius: AppTheme.controlRadius
            color: recordButton.stopping ? AppTheme.surface : (recordButton.hovered ? AppTheme.textMatch : AppTheme.accent)
            border.color: recordButton.stopping ? AppTheme.recordingRed : "transparent"
            border.width: 1.5
        }
        contentItem: Row {
            spacing: 6
            LauncherIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                name: recordButton.stopping ? "stop" : "record"
                color: recordButton.stopping ? AppTheme.recordingRed : AppTheme.onAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: recordButton.text
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true
                color: recordButton.stopping ? AppTheme.recordingRed : AppTheme.onAccent
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: holder.page !== null
        sourceComponent: Component {
            Item {
                id: root
                objectName: "workbenchAutomation"
                readonly property var page: holder.page
                Component.onCompleted: page.ensureLoaded()

                // ------------------------------------------------ the list
                Item {
                    id: listView
                    objectName: "workbenchAutomationList"
                    anchors.fill: parent
                    visible: !root.page.editorOpen

                    Rectangle {
                        id: bar
                        objectName: "workbenchRecordingBar"
                        x: 20; y: 20
                        width: parent.width - 40; height: 60
                        radius: AppTheme.cardRadius
                        color: AppTheme.surface
                        border.color: root.page.recording ? AppTheme.recordingRed : AppTheme.border
                        LauncherIcon { id: barIcon; x: 16; anchors.verticalCenter: parent.verticalCenter; name: "bolt"; color: AppTheme.accent }
                        Text {
                            id: barTitle
                            anchors.left: barIcon.right; anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.page.text("automationTitle")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true
                            color: AppTheme.textPrimary
                        }
                        Row {
                            visible: root.page.recording
                            anchors.left: barTitle.right; anchors.leftMargin: 18
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Rectangle {
                                objectName: "workbenchRecordingDot"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10; height: 10; radius: 5
                                color: AppTheme.recordingRed
                                SequentialAnimation on opacity {
                                    running: root.page.recording
                                    loops: Animation.Infinite
                                    NumberAnimation { to: 0.3; duration: 600 }
                                    NumberAnimation { to: 1; duration: 600 }
                                }
                            }
                            Text {
                                objectName: "workbenchRecordingLine"
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.page.recordingLine
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                color: AppTheme.textBody
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.page.text("recordHotkeyHint")
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                                color: AppTheme.textFaint
                            }
                        }
                        RecordButton {
                            objectName: root.page.recording ? "workbenchStopRecording" : "workbenchStartRecording"
                            anchors.right: parent.right; anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            stopping: root.page.recording
                            text: root.page.recording ? root.page.text("stopRecording") : root.page.text("startRecording")
                            onClicked: root.page.recording ? root.page.stopRecording() : root.page.startRecording()
                        }
                    }

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 32; height: 32
                        running: root.page.loading
                        visible: running
                    }

                    // The empty state.
                    Column {
                        objectName: "workbenchAutomationEmpty"
                        anchors.centerIn: parent
                        visible: !root.page.loading && root.page.cards.length === 0
                        spacing: 12
                        LauncherIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 56; height: 56; lineWidth: 1.4; name: "workflow"; color: AppTheme.textFaint }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.page.text("noAutomation")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true
                            color: AppTheme.textPrimary
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.page.text("noAutomationHint")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                            color: AppTheme.textMuted
                        }
                        RecordButton {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !root.page.recording
                            text: root.page.text("startRecording")
                            onClicked: root.page.startRecording()
                        }
                    }

                    ListView {
                        id: cards
                        objectName: "workbenchWorkflowCards"
                        anchors.top: bar.bottom; anchors.topMargin: 12
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 12
                        x: 20; width: parent.width - 40
                        clip: true
                        spacing: 10
                        model: root.page.cards
                        delegate: Rectangle {
                            id: card
                            objectName: "workbenchWorkflowCard"
                            required property var modelData
                            width: cards.width; height: 64
                            radius: AppTheme.cardRadius
                            color: cardArea.containsMouse ? AppTheme.cardHover : AppTheme.surface
                            border.color: AppTheme.border
                            MouseArea { id: cardArea; anchors.fill: parent; hoverEnabled: true; onDoubleClicked: root.page.openEditor(card.modelData.id) }
                            LauncherIcon { id: cardIcon; x: 16; anchors.verticalCenter: parent.verticalCenter; name: "workflow"; color: AppTheme.accent }
                            Column {
                                anchors.left: cardIcon.right; anchors.leftMargin: 12
                                anchors.right: actions.left; anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Text {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: card.modelData.name
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true
                                    color: AppTheme.textPrimary
                                }
                                Text {
                                    text: card.modelData.meta
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                                    color: AppTheme.textMuted
                                }
                            }
                            Row {
                                id: actions
                                anchors.right: parent.right; anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                IconButton {
                                    objectName: "workbenchWorkflowPlay"
                                    visible: !root.page.playing
                                    icon: "play"; tint: AppTheme.successText
                                    tip: root.page.text("play")
                                    onClicked: root.page.playWorkflow(card.modelData.id)
                                }
                                IconButton {
                                    objectName: "workbenchWorkflowEdit"
                                    icon: "edit"; tip: root.page.text("edit")
                                    onClicked: root.page.openEditor(card.modelData.id)
                                }
                                IconButton {
                                    objectName: "workbenchWorkflowDelete"
                                    icon: "trash"; tint: AppTheme.dangerText
                                    tip: root.page.text("delete")
                                    onClicked: root.page.deleteWorkflow(card.modelData.id)
                                }
                            }
                        }
                    }
                }

                // ------------------------------------------------ the editor
                Item {
                    id: editor
                    objectName: "workbenchStepEditor"
                    anchors.fill: parent
                    visible: root.page.editorOpen

                    Row {
                        id: header
                        x: 16; y: 14
                        height: 40
                        spacing: 10
                        IconButton {
                            objectName: "workbenchEditorBack"
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "back"; tip: root.page.text("back")
                            onClicked: root.page.closeEditor()
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.page.editorName
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true
                            color: AppTheme.textPrimary
                        }
                        Text {
                            objectName: "workbenchEnabledLine"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.page.enabledLine
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                            color: AppTheme.textMuted
                        }
                    }

                    Text {
                        anchors.centerIn: parent
                        visible: root.page.steps.length === 0
                        text: root.page.text("noSteps")
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading
                        color: AppTheme.textMuted
                    }

                    ListView {
                        id: stepList
                        objectName: "workbenchStepList"
                        anchors.top: header.bottom; anchors.topMargin: 10
                        anchors.bottom: footer.top; anchors.bottomMargin: 10
                        x: 20; width: parent.width - 40
                        clip: true
                        spacing: 8
                        model: root.page.steps
                        delegate: WorkbenchStepCard { page: root.page; list: stepList }
                    }

                    Row {
                        id: footer
                        anchors.right: parent.right; anchors.rightMargin: 20
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
                        spacing: 10
                        ToolTextButton {
                            objectName: "workbenchTestRun"
                            visible: !root.page.playing
                            text: root.page.text("testRun")
                            onClicked: root.page.playOpenWorkflow()
                        }
                        RecordButton {
                            objectName: "workbenchEditorSave"
                            text: root.page.text("save")
                            contentItem: Text {
                                text: root.page.text("save")
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true
                                color: AppTheme.onAccent
                            }
                            onClicked: root.page.save()
                        }
                    }
                }

                // The page's notices, at the bottom for two seconds.
                Rectangle {
                    objectName: "workbenchAutomationSnack"
                    z: 20
                    visible: root.page.snack.visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom; anchors.bottomMargin: 24
                    width: Math.min(parent.width - 48, snackText.implicitWidth + 40)
                    height: snackText.implicitHeight + 18
                    radius: AppTheme.controlRadius
                    color: AppTheme.capsulePanel
                    Text {
                        id: snackText
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: root.page.snack.text
                        color: AppTheme.capsuleText
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    }
                }
            }
        }
    }
}
