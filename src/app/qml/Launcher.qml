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

    MiniWindow {
        id: vm
        objectName: "miniWindow"
        onFocusSearchRequested: Qt.callLater(function() { field.forceActiveFocus() })
        onCloseRequested: launcher.closeRequested()
        onChatRequested: launcher.chatRequested()
        onChanged: if (field.text !== vm.text) field.text = vm.text
    }

    // The search field has focus whenever the launcher is shown.
    Component.onCompleted: field.forceActiveFocus()
    Connections {
        target: launcher.Window.window
        enabled: !vm.ready
        function onFrameSwapped() { vm.firstFrame() }
    }

    Keys.onPressed: function(event) {
        if (vm.handleKey(event.key))
            event.accepted = true
    }

    Rectangle {
        id: sheet
        anchors.fill: parent
        radius: 14
        color: vm.expanded ? "#FFFFFF" : "#F7FFFFFF"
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
        height: 48

        Rectangle {
            id: input
            anchors.left: parent.left
            anchors.right: voiceButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            height: 44
            radius: 12
            color: "#F2F4F7"
            border.width: field.activeFocus ? 1 : 0
            border.color: "#C9DAF8"

            Row {
                id: leading
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Item { // search glyph
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { width: 12; height: 12; radius: 6; color: "transparent"; border.width: 2; border.color: "#8A8F98" }
                    Rectangle { x: 10; y: 11; width: 7; height: 2; radius: 1; rotation: 45; color: "#8A8F98" }
                }
                Rectangle {
                    visible: vm.appPanelOpen
                    height: 26; width: allTag.implicitWidth + 36; radius: 8
                    color: "#E3ECFB"
                    anchors.verticalCenter: parent.verticalCenter
                    Text { id: allTag; x: 10; anchors.verticalCenter: parent.verticalCenter; text: "全部工具"; color: AppTheme.accent; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                    Text {
                        anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter
                        text: "✕"; color: AppTheme.accent; font.pixelSize: 11
                        MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: vm.closeAppPanel() }
                    }
                }
                Rectangle {
                    visible: vm.attachments.length > 0
                    height: 26; width: Math.min(chipName.implicitWidth, 120) + 36; radius: 8
                    color: "#EEF1F6"
                    anchors.verticalCenter: parent.verticalCenter
                    Text { id: chipName; x: 10; width: Math.min(implicitWidth, 120); elide: Text.ElideMiddle; anchors.verticalCenter: parent.verticalCenter; text: vm.attachmentName; color: "#41464F"; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                    Text {
                        anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter
                        text: "✕"; color: "#8A8F98"; font.pixelSize: 11
                        MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: vm.clearAttachments() }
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
                placeholderText: "搜索工具 / 输入网址 / 拖入文件"
                placeholderTextColor: "#A0A6B0"
                color: "#1F2329"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                background: Item {}
                selectByMouse: true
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
                    visible: vm.text.length > 0
                    width: 28; height: 28
                    text: "✕"
                    font.pixelSize: 12
                    onClicked: { vm._onInput(""); field.forceActiveFocus() }
                }
                ToolButton {
                    width: 28; height: 28
                    text: "☰"
                    font.pixelSize: 14
                    ToolTip.visible: hovered
                    ToolTip.text: "全部工具"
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
            glyph: vm.voiceListening ? "〰" : "🎤"
            active: vm.voiceListening
            tip: "语音识别"
            entered: vm.ready
            onClicked: vm._startVoiceRecognize()
        }
        LauncherRoundButton {
            id: appsButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: "▦"
            tip: "全部工具"
            entered: vm.ready
            onClicked: vm.toggleAppPanel()
        }
    }

    // ---- tool menu --------------------------------------------------------------------
    Rectangle {
        id: toolMenu
        visible: vm.toolMenuOpen
        z: 5
        x: 10; y: bar.y + bar.height + 4
        width: 360
        height: visible ? Math.min(menuList.contentHeight, 336) + 56 : 0
        radius: 12
        color: "white"
        border.color: "#E3E6EB"
        Column {
            anchors.fill: parent
            anchors.margins: 6
            LauncherResultRow {
                width: parent.width
                entry: ({ type: "action", title: "生成工具", subtitle: "AI 生成工具", key: "entryGenTool" })
                onClicked: vm._openTool("entryGenTool")
            }
            Rectangle { width: parent.width; height: 1; color: "#EEF0F3" }
            ListView {
                id: menuList
                width: parent.width
                height: Math.min(contentHeight, 336)
                clip: true
                model: vm.catalogue.filter(function(t) { return t.key.indexOf("entry") !== 0 })
                delegate: LauncherResultRow {
                    required property var modelData
                    entry: ({ type: "action", title: modelData.name, subtitle: modelData.desc, key: modelData.key })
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
                height: 28; radius: 8
                width: tabLabel.implicitWidth + 40
                color: modelData.active ? AppTheme.accent : "#EEF1F6"
                Text { id: tabLabel; x: 12; anchors.verticalCenter: parent.verticalCenter; text: modelData.label; color: modelData.active ? "white" : "#41464F"; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                MouseArea { anchors.fill: parent; onClicked: vm.activateTab(modelData.id) }
                Text {
                    anchors.right: parent.right; anchors.rightMargin: 9; anchors.verticalCenter: parent.verticalCenter
                    text: "✕"; font.pixelSize: 10; color: modelData.active ? "white" : "#8A8F98"
                    MouseArea { anchors.fill: parent; anchors.margins: -5; onClicked: vm.closeTab(modelData.id) }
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
        Item {
            id: appPanel
            anchors.fill: parent
            visible: vm.appPanelOpen
            property string panelView: "all"
            opacity: visible ? 1 : 0
            scale: visible ? 1 : 0.98
            Behavior on opacity { NumberAnimation { duration: 300 } }
            Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            onVisibleChanged: if (visible) panelView = "all"

            Column {
                id: sidebar
                width: 150
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.leftMargin: 10
                spacing: 2
                Repeater {
                    model: [ { v: "all", t: "全部工具" }, { v: "recent", t: "最近使用" }, { v: "pinned", t: "最近使用工具" } ]
                    delegate: Rectangle {
                        required property var modelData
                        width: 140; height: 32; radius: 8
                        color: appPanel.panelView === modelData.v ? "#E3ECFB" : "transparent"
                        Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: modelData.t; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: "#1F2329" }
                        MouseArea { anchors.fill: parent; onClicked: appPanel.panelView = modelData.v }
                    }
                }
                Rectangle { width: 140; height: 1; color: "#EEF0F3" }
                Repeater {
                    model: [ { a: "gen", t: "生成工具" }, { a: "genpipe", t: "生成流水线" }, { a: "workflow", t: "工作流" },
                             { a: "func:automation", t: "自动化" }, { a: "func:pipeline", t: "流水线" }, { a: "func:skills", t: "技能" },
                             { a: "settings", t: "设置" } ]
                    delegate: Rectangle {
                        required property var modelData
                        width: 140; height: 30; radius: 8
                        color: actHover.containsMouse ? "#F4F6F9" : "transparent"
                        Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: modelData.t; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: "#41464F" }
                        MouseArea { id: actHover; anchors.fill: parent; hoverEnabled: true; onClicked: { vm.closeAppPanel(); vm._dispatchEntry(modelData.a) } }
                    }
                }
            }

            Column {
                anchors.left: sidebar.right
                anchors.leftMargin: 14
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                spacing: 8
                readonly property var keys: appPanel.panelView === "recent" ? vm.recentTools
                    : appPanel.panelView === "pinned" ? ["toolAiTranslate", "toolJsonFmt", "toolSpeedTest", "toolOcr", "toolExcel", "toolImgCompress"]
                    : vm.catalogue.map(function(t) { return t.key })
                Row {
                    spacing: 8
                    Text { text: appPanel.panelView === "recent" ? "最近使用" : appPanel.panelView === "pinned" ? "最近使用工具" : "全部工具"; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.bold: true; color: "#1F2329" }
                    Text { text: parent.parent.keys.length + " 个工具"; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: "#8A8F98"; anchors.bottom: parent.bottom }
                }
                GridView {
                    width: parent.width
                    height: parent.height - 30
                    cellWidth: width / 3
                    cellHeight: 64
                    clip: true
                    model: parent.keys
                    delegate: Item {
                        required property var modelData
                        width: GridView.view.cellWidth; height: 64
                        readonly property var tool: {
                            const found = vm.catalogue.find(function(t) { return t.key === modelData })
                            return found ? found : { key: modelData, name: modelData, desc: "AI" }
                        }
                        Rectangle {
                            anchors.fill: parent; anchors.margins: 4; radius: 10
                            color: cardHover.containsMouse ? "#F4F6F9" : "#FAFBFC"
                            border.color: "#EEF0F3"
                            Column {
                                x: 12; anchors.verticalCenter: parent.verticalCenter; width: parent.width - 24
                                Text { width: parent.width; elide: Text.ElideRight; text: tool.name; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: "#1F2329" }
                                Text { width: parent.width; elide: Text.ElideRight; text: tool.desc; font.family: AppTheme.fontFamily; font.pixelSize: 11; color: "#8A8F98" }
                            }
                            MouseArea { id: cardHover; anchors.fill: parent; hoverEnabled: true; onClicked: vm._openTool(tool.key) }
                        }
                    }
                }
            }
        }

        // A tool or function page whose screen is still being made.
        Item {
            id: placeholder
            objectName: "toolPlaceholder"
            anchors.fill: parent
            visible: !vm.appPanelOpen && (vm.view === "tool" || vm.view === "func")
            Column {
                anchors.centerIn: parent
                spacing: 14
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: vm.activeTitle; font.family: AppTheme.fontFamily; font.pixelSize: 18; font.bold: true; color: "#1F2329" }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 260; height: 64; radius: 12
                    color: "#F4F6F9"
                    Text { anchors.centerIn: parent; text: "正在加载工具..."; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: "#8A8F98" }
                }
            }
        }

        ListView {
            id: results
            objectName: "resultList"
            anchors.fill: parent
            visible: vm.showResults
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: vm.rows
            delegate: LauncherResultRow {
                required property var modelData
                entry: modelData
                onClicked: vm.activateRow(modelData.row)
                onHovered: vm.hoverRow(modelData.row)
                onRevealClicked: vm._locateFile(modelData.path)
            }
        }
    }
}
