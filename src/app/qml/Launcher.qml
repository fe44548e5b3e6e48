import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The launcher screen: search bar, tool menu, tab strip and body, drawn from its view model.
FocusScope {
    id: launcher
    objectName: "launcher"
    focus: true
    signal closeRequested()
    signal chatRequested()
    property alias model: vm
    readonly property bool listPage: vm.activeKey === "entrySkills" || vm.activeKey === "entryPipeline" || vm.activeKey === "entryAutomation"
    // "窗口透明度"
    opacity: vm.windowOpacity

    MiniWindow {
        id: vm
        objectName: "miniWindow"
        onFocusSearchRequested: Qt.callLater(function() { field.forceActiveFocus() })
        onCloseRequested: launcher.closeRequested()
        onChatRequested: launcher.chatRequested()
        onTextChanged: if (field.text !== vm.text) field.text = vm.text
    }

    // The search field has focus whenever the launcher is shown. One built while folded takes
    // it when shown (its caret would keep the hidden window drawing meanwhile).
    Component.onCompleted: if (launcher.visible) field.forceActiveFocus()
    Connections {
        target: launcher.Window.window
        // A launcher built while folded waits for the first frame it is shown in.
        enabled: !vm.ready && launcher.visible
        function onFrameSwapped() { vm.firstFrame() }
    }

    Keys.onPressed: function(event) {
        if (vm.handleKey(event.key))
            event.accepted = true
    }

    // The keyboard follows what opens: the tool menu and the app panel take it, and give it
    // back to the field when they close.
    Connections {
        target: vm
        function onToolMenuOpenChanged() {
            if (vm.toolMenuOpen) {
                Qt.callLater(function() {
                    menuList.currentIndex = 0
                    menuList.forceActiveFocus()
                })
            } else if (menuList.activeFocus) {
                field.forceActiveFocus()
            }
        }
        function onAppPanelOpenChanged() {
            if (vm.appPanelOpen)
                appPanel.takeFocus()
            else if (appPanel.activeFocus)
                field.forceActiveFocus()
        }
    }

    Rectangle {
        id: sheet
        anchors.fill: parent
        radius: AppTheme.launcherRadius
        color: vm.expanded ? AppTheme.surface : AppTheme.surfaceCompact
        border.width: vm.dragHover ? 2 : 0
        border.color: AppTheme.accent

        MouseArea {
            anchors.fill: parent
            onClicked: vm.clickEmptySpace()
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: function(drag) { vm.dragHover = drag.hasUrls }
        onExited: vm.dragHover = false
        onDropped: function(drop) { vm.dropFiles(drop.urls) }
    }

    // ---- search bar -------------------------------------------------------------------
    Item {
        id: bar
        x: 10; y: 8
        width: parent.width - 20
        height: AppTheme.searchBarHeight

        Rectangle {
            id: input
            anchors.left: parent.left
            anchors.right: voiceButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            height: AppTheme.fieldHeight
            radius: AppTheme.fieldRadius
            color: AppTheme.fieldBackground
            border.width: field.activeFocus ? 1 : 0
            border.color: AppTheme.focusRing

            Row {
                id: leading
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                LauncherIcon {
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    color: AppTheme.textMuted
                    lineWidth: 2
                }
                Rectangle {
                    visible: vm.appPanelOpen
                    height: AppTheme.tagHeight; width: allTag.implicitWidth + 36; radius: AppTheme.controlRadius
                    color: AppTheme.selectedWash
                    anchors.verticalCenter: parent.verticalCenter
                    Text { id: allTag; x: 10; anchors.verticalCenter: parent.verticalCenter; text: texts.entryAllTools; color: AppTheme.accent; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel }
                    LauncherIcon {
                        anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12; name: "close"; color: AppTheme.accent; lineWidth: 2.4
                        MouseArea { anchors.fill: parent; anchors.margins: -5; onClicked: vm.closeAppPanel() }
                    }
                }
                Rectangle {
                    visible: vm.attachments.length > 0
                    height: AppTheme.tagHeight; width: Math.min(chipName.implicitWidth, 120) + 36; radius: AppTheme.controlRadius
                    color: AppTheme.chipBackground
                    anchors.verticalCenter: parent.verticalCenter
                    Text { id: chipName; x: 10; width: Math.min(implicitWidth, 120); elide: Text.ElideMiddle; anchors.verticalCenter: parent.verticalCenter; text: vm.attachmentName; color: AppTheme.textBody; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel }
                    LauncherIcon {
                        anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12; name: "close"; color: AppTheme.textMuted; lineWidth: 2.4
                        MouseArea { anchors.fill: parent; anchors.margins: -5; onClicked: vm.clearAttachments() }
                    }
                }
            }

            TextField {
                id: field
                objectName: "searchField"
                anchors.left: leading.right
                anchors.leftMargin: 6
                anchors.right: trailingButtons.left
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: texts.launcherSearchHint
                placeholderTextColor: AppTheme.textFaint
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontInput
                background: Item {}
                selectByMouse: true
                Accessible.name: texts.launcherSearchField
                Accessible.description: texts.launcherSearchHint
                // The Tab order of the bar, spelled out: field, clear, tool menu, voice, apps.
                KeyNavigation.tab: clearButton.visible ? clearButton : menuButton
                KeyNavigation.backtab: appsButton
                onTextEdited: vm._onInput(text)
                onActiveFocusChanged: vm.searchFocusChanged()
            }

            Row {
                id: trailingButtons
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ToolButton {
                    id: clearButton
                    objectName: "clearButton"
                    visible: vm.text.length > 0
                    width: AppTheme.toolButtonSize; height: AppTheme.toolButtonSize
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: texts.launcherClearInput
                    KeyNavigation.tab: menuButton
                    KeyNavigation.backtab: field
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    background: Rectangle {
                        radius: AppTheme.controlRadius
                        color: clearButton.hovered ? AppTheme.controlHover : "transparent"
                        border.width: clearButton.activeFocus ? 2 : 0
                        border.color: AppTheme.accent
                    }
                    contentItem: Item {
                        LauncherIcon { anchors.centerIn: parent; width: 14; height: 14; name: "close"; color: AppTheme.textMuted; lineWidth: 2.2 }
                    }
                    onClicked: { vm._onInput(""); field.forceActiveFocus() }
                }
                ToolButton {
                    id: menuButton
                    objectName: "toolMenuButton"
                    width: AppTheme.toolButtonSize; height: AppTheme.toolButtonSize
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: texts.entryAllTools
                    KeyNavigation.tab: voiceButton
                    KeyNavigation.backtab: clearButton.visible ? clearButton : field
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    background: Rectangle {
                        radius: AppTheme.controlRadius
                        color: vm.toolMenuOpen ? AppTheme.selectedWash : menuButton.hovered ? AppTheme.controlHover : "transparent"
                        border.width: menuButton.activeFocus ? 2 : 0
                        border.color: AppTheme.accent
                    }
                    contentItem: Item {
                        LauncherIcon { anchors.centerIn: parent; width: 18; height: 18; name: "menu"; color: vm.toolMenuOpen ? AppTheme.accent : AppTheme.iconMuted }
                    }
                    // Beside the button, never over it (see LauncherRoundButton).
                    ToolTip {
                        visible: menuButton.hovered
                        text: texts.entryAllTools
                        x: -implicitWidth - 8
                        y: (menuButton.height - implicitHeight) / 2
                    }
                    onClicked: vm.toggleToolMenu()
                }
            }
        }

        LauncherRoundButton {
            id: voiceButton
            objectName: "voiceButton"
            anchors.right: appsButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: vm.voiceListening ? "wave" : "mic"
            active: vm.voiceListening
            tip: texts.msgVoiceRecog
            entered: vm.ready
            KeyNavigation.tab: appsButton
            KeyNavigation.backtab: menuButton
            onClicked: vm._startVoiceRecognize()
        }
        LauncherRoundButton {
            id: appsButton
            objectName: "appsButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon: "apps"
            tip: texts.entryAllTools
            entered: vm.ready
            KeyNavigation.tab: vm.appPanelOpen ? appPanel.grid : field
            KeyNavigation.backtab: voiceButton
            onClicked: vm.toggleAppPanel()
        }
    }

    // ---- tool menu --------------------------------------------------------------------
    Rectangle {
        id: toolMenu
        visible: vm.toolMenuOpen
        z: 5
        x: 10; y: bar.y + bar.height + 4
        width: AppTheme.toolMenuWidth
        height: visible ? Math.min(menuList.contentHeight, 336) + 56 : 0
        radius: AppTheme.fieldRadius
        color: AppTheme.surface
        border.color: AppTheme.menuBorder
        Column {
            anchors.fill: parent
            anchors.margins: 6
            LauncherResultRow {
                width: parent.width
                entry: ({ type: "action", title: texts.entryGenTool, subtitle: texts.entryGenToolDesc, key: "entryGenTool", icon: "sparkle" })
                onClicked: vm._openTool("entryGenTool")
            }
            Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
            ListView {
                id: menuList
                objectName: "toolMenuList"
                width: parent.width
                height: Math.min(contentHeight, 336)
                clip: true
                model: vm.menuTools
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: texts.entryAllTools
                Keys.onReturnPressed: if (currentIndex >= 0) vm._openTool(vm.menuTools[currentIndex].key)
                Keys.onEnterPressed: if (currentIndex >= 0) vm._openTool(vm.menuTools[currentIndex].key)
                delegate: LauncherResultRow {
                    required property var modelData
                    required property int index
                    entry: ({ type: "action", title: modelData.name, subtitle: modelData.desc, key: modelData.key, icon: modelData.icon, tint: modelData.tint })
                    current: menuList.activeFocus && menuList.currentIndex === index
                    onClicked: vm._openTool(modelData.key)
                }
            }
        }
    }

    // ---- tab strip ----------------------------------------------------------------------
    Row {
        id: tabStrip
        visible: vm.tabs.length > 0 && !vm.appPanelOpen
        x: 14; y: bar.y + bar.height + 6
        height: visible ? 30 : 0
        spacing: 6
        Repeater {
            model: vm.tabs
            delegate: Rectangle {
                required property var modelData
                height: AppTheme.tabHeight; radius: AppTheme.controlRadius
                width: tabLabel.implicitWidth + 40
                color: modelData.active ? AppTheme.accent : AppTheme.chipBackground
                Text { id: tabLabel; x: 12; anchors.verticalCenter: parent.verticalCenter; text: modelData.label; color: modelData.active ? AppTheme.onAccent : AppTheme.textBody; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel }
                MouseArea { anchors.fill: parent; onClicked: vm.activateTab(modelData.id) }
                LauncherIcon {
                    anchors.right: parent.right; anchors.rightMargin: 9; anchors.verticalCenter: parent.verticalCenter
                    width: 11; height: 11; name: "close"; lineWidth: 2.4
                    color: modelData.active ? AppTheme.onAccent : AppTheme.textMuted
                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: vm.closeTab(modelData.id) }
                }
            }
        }
    }

    // ---- body -----------------------------------------------------------------------------
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: tabStrip.visible ? tabStrip.bottom : bar.bottom
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        clip: true

        // App panel: every tool, the recent ones, or the pinned ones.
        LauncherAppPanel {
            id: appPanel
            objectName: "appPanel"
            anchors.fill: parent
            model: vm
            // Typing in the panel goes on in the search field.
            onTyped: function(text) {
                field.insert(field.cursorPosition, text)
                vm._onInput(field.text)
                field.forceActiveFocus()
            }
            visible: vm.appPanelOpen
            opacity: visible ? 1 : 0
            scale: visible ? 1 : 0.97
            Behavior on opacity { NumberAnimation { duration: vm.animations ? 300 : 0; easing.type: Easing.OutCubic } }
            Behavior on scale { NumberAnimation { duration: vm.animations ? 300 : 0; easing.type: Easing.OutCubic } }
        }

        LauncherAllTools {
            objectName: "allToolsPage"
            anchors.fill: parent
            model: vm
            visible: !vm.appPanelOpen && vm.toolView === "allTools"
        }

        // The active tool tab's screen, inside the error boundary.
        ErrorBoundary {
            id: toolScreen
            objectName: "toolScreen"
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !vm.appPanelOpen && vm.view === "tool" && vm.toolHost.screen !== null
            child: Component {
                Loader {
                    objectName: "toolScreenLoader"
                    active: vm.toolHost.screen !== null
                    source: vm.toolHost.source
                    onLoaded: item.model = Qt.binding(function() { return vm.toolHost.screen })
                }
            }
        }

        // The function pages: settings, the three lists; and the workflow editor.
        LauncherSettingsPage {
            id: settingsPage
            objectName: "settingsPage"
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !vm.appPanelOpen && vm.view === "func" && vm.activeKey === "settings" && vm.settingsPage !== null
            model: vm.settingsPage
        }
        LauncherListPage {
            objectName: "listPage"
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !vm.appPanelOpen && vm.view === "func" && launcher.listPage && vm.lists !== null
            lists: vm.lists
            kind: launcher.listPage ? vm.activeKey : ""
        }
        LauncherWorkflowEditor {
            objectName: "workflowEditor"
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !vm.appPanelOpen && vm.view === "tool" && vm.toolView === "workflow" && vm.workflow !== null
            workflow: vm.workflow
        }

        // A tool or function page whose screen is not there (yet): for a tool the spinner
        // while the catalogue loads and "未找到该工具" once it has loaded without the key; a
        // function page without its screen says so at once instead of spinning.
        Item {
            id: placeholder
            objectName: "toolPlaceholder"
            anchors.fill: parent
            visible: !vm.appPanelOpen && ((vm.view === "func" && vm.activeKey !== "settings" && !launcher.listPage) || (vm.view === "tool" && vm.toolView !== "allTools" && vm.toolView !== "workflow" && vm.toolHost.screen === null))
            Column {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -12
                spacing: 16
                Text {
                    objectName: "toolPlaceholderTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, placeholder.width - 80)
                    elide: Text.ElideRight
                    text: vm.activeTitle
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true; color: AppTheme.textPrimary
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 280; height: 72; radius: AppTheme.fieldRadius
                    color: AppTheme.surfaceSubtle
                    border.color: AppTheme.border
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        Rectangle {
                            visible: vm.view === "tool" && !vm.toolMissing
                            width: 16; height: 16; radius: width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: "transparent"
                            border.width: 2
                            border.color: AppTheme.focusRing
                            Rectangle { width: 8; height: 8; radius: width / 2; color: AppTheme.accent; x: 8; y: 0 }
                            RotationAnimator on rotation { from: 0; to: 360; duration: 1100; loops: Animation.Infinite; running: placeholder.visible && vm.view === "tool" && !vm.toolMissing }
                        }
                        Text { objectName: "toolPlaceholderText"; anchors.verticalCenter: parent.verticalCenter; text: vm.view === "func" ? texts.pageNotReady : vm.toolMissing ? texts.toolNotFound : texts.toolLoading; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textMuted }
                    }
                }
            }
        }

        ListView {
            id: results
            objectName: "resultList"
            anchors.fill: parent
            visible: vm.showResults
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: vm.animations ? 220 : 0 } }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The rows come and go with the results; the pointer moving over them only
            // changes the highlight of the two rows concerned.
            model: vm.results
            Accessible.role: Accessible.List
            Accessible.name: texts.launcherResults
            // What Enter does with free text, above everything found for it.
            header: Item {
                width: results.width
                height: sendRow.visible ? sendRow.height : 0
                LauncherResultRow {
                    id: sendRow
                    objectName: "sendRow"
                    width: parent.width
                    visible: vm.results.sendTitle.length > 0
                    entry: ({ type: "send", title: vm.results.sendTitle })
                    current: vm.results.current < 0
                    onClicked: vm.activateSend()
                }
            }
            delegate: LauncherResultRow {
                entry: model.entry
                selected: model.selected
                current: vm.results.current === index
                onClicked: vm.activateRow(index)
                onHovered: vm.hoverRow(index)
                onRevealClicked: vm._locateFile(model.path)
            }
            Connections {
                target: vm.results
                function onCurrentChanged() {
                    if (vm.results.current >= 0)
                        results.positionViewAtIndex(vm.results.current, ListView.Contain)
                    else
                        results.positionViewAtBeginning()
                }
            }
        }
    }
}
