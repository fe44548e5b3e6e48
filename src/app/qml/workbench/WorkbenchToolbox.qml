import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The toolbox page: search box, the generation banner, category tabs and the card grid,
// with the generation and "beyond capability" dialogs.
Item {
    id: holder
    property var frame: null
    property var page: null
    Loader {
        anchors.fill: parent
        active: holder.frame !== null && holder.page !== null
        sourceComponent: Component {
            Item {
                id: box
                objectName: "workbenchToolbox"
                readonly property var frame: holder.frame
                readonly property var page: holder.page
                Component.onCompleted: page.ensureLoaded()
                onVisibleChanged: if (visible) page.ensureLoaded()

                Connections {
                    target: box.page
                    function onGenerateRequested() { generateDialog.open() }
                    function onCapabilityChanged() {
                        if (box.page.capability.error !== undefined)
                            capabilityDialog.open()
                    }
                }

                // Search box, 48 units high.
                Rectangle {
                    id: searchBox
                    x: 20; y: 16
                    width: parent.width - 40; height: 48
                    radius: AppTheme.fieldRadius
                    color: AppTheme.surface
                    border.color: box.page.search !== "" ? AppTheme.accent : AppTheme.border
                    LauncherIcon { id: searchIcon; name: "search"; x: 14; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.iconMuted }
                    TextField {
                        id: searchField
                        objectName: "workbenchToolSearch"
                        anchors.left: searchIcon.right; anchors.leftMargin: 8
                        anchors.right: clearButton.left
                        anchors.verticalCenter: parent.verticalCenter
                        placeholderText: box.frame.text("searchHint")
                        text: box.page.search
                        onTextEdited: box.page.search = text
                        background: Item {}
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    }
                    ToolTextButton {
                        id: clearButton
                        visible: box.page.search !== ""
                        anchors.right: parent.right; anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "✕"
                        width: visible ? implicitWidth : 0
                        ToolTip.visible: hovered
                        ToolTip.text: box.frame.text("close")
                        onClicked: { box.page.clearSearch(); searchField.text = "" }
                    }
                }

                // The banner under the search box.
                Rectangle {
                    id: banner
                    objectName: "workbenchGenerateBanner"
                    anchors.top: searchBox.bottom; anchors.topMargin: 12
                    x: 20; width: parent.width - 40; height: 64
                    radius: AppTheme.cardRadius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.capsuleIndigo }
                        GradientStop { position: 1; color: AppTheme.accent }
                    }
                    Column {
                        x: 18; anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text { text: box.frame.text("generateTitle"); color: AppTheme.onAccent; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true }
                        Text { text: box.frame.text("generateLine"); color: AppTheme.onAccent; opacity: 0.85; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel }
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: generateDialog.open() }
                }

                // Category tabs; the selected one is underlined.
                Row {
                    id: tabs
                    anchors.top: banner.bottom; anchors.topMargin: 12
                    x: 20
                    spacing: 18
                    Repeater {
                        model: box.page.tabs
                        delegate: Item {
                            required property var modelData
                            required property int index
                            width: tabText.implicitWidth; height: 30
                            Text {
                                id: tabText
                                text: parent.modelData
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                font.bold: box.page.tabIndex === parent.index
                                color: box.page.tabIndex === parent.index ? AppTheme.accent : AppTheme.textBody
                            }
                            Rectangle {
                                visible: box.page.tabIndex === parent.index
                                anchors.bottom: parent.bottom
                                width: parent.width; height: 2; radius: 1
                                color: AppTheme.accent
                            }
                            MouseArea { anchors.fill: parent; onClicked: box.page.tabIndex = parent.index }
                        }
                    }
                }

                GridView {
                    id: grid
                    objectName: "workbenchToolGrid"
                    anchors.top: tabs.bottom; anchors.topMargin: 8
                    anchors.bottom: parent.bottom
                    x: 20; width: parent.width - 40
                    clip: true
                    readonly property int columns: box.page.columns(box.width)
                    cellWidth: Math.floor(width / columns)
                    cellHeight: Math.floor((cellWidth - 14) / 2.6) + 14
                    model: box.page.cards
                    delegate: Item {
                        id: cell
                        required property var modelData
                        required property int index
                        width: grid.cellWidth; height: grid.cellHeight
                        Rectangle {
                            anchors.fill: parent
                            anchors.rightMargin: 14; anchors.bottomMargin: 14
                            radius: AppTheme.cardRadius
                            color: cardArea.containsMouse && cell.modelData.clickable ? AppTheme.cardHover : AppTheme.surface
                            border.color: AppTheme.border
                            Column {
                                x: 14; anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 28
                                spacing: 5
                                LauncherIcon { name: cell.modelData.icon; color: AppTheme.accent }
                                Text {
                                    width: parent.width; elide: Text.ElideRight
                                    text: cell.modelData.name
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true
                                    color: AppTheme.textPrimary
                                }
                                Text {
                                    width: parent.width; elide: Text.ElideRight
                                    text: cell.modelData.description
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                                    color: AppTheme.textMuted
                                }
                            }
                            MouseArea {
                                id: cardArea
                                anchors.fill: parent
                                hoverEnabled: true
                                enabled: cell.modelData.clickable
                                cursorShape: Qt.PointingHandCursor
                                onClicked: box.page.activate(cell.index)
                            }
                        }
                    }
                }

                Dialog {
                    id: generateDialog
                    objectName: "workbenchGenerateDialog"
                    modal: true
                    anchors.centerIn: parent
                    width: Math.min(520, box.width - 40)
                    title: box.frame.text("generateTitle")
                    onOpened: { sentence.text = ""; sentence.forceActiveFocus() }
                    contentItem: Column {
                        spacing: 10
                        Text {
                            width: parent.width; wrapMode: Text.Wrap
                            text: box.frame.text("generateDialogLine")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                            color: AppTheme.textBody
                        }
                        TextArea {
                            id: sentence
                            width: parent.width; height: 80
                            wrapMode: TextEdit.Wrap
                            placeholderText: box.frame.text("generateHint")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                        }
                        Row {
                            anchors.right: parent.right
                            spacing: 8
                            ToolTextButton { text: box.frame.text("cancel"); onClicked: generateDialog.close() }
                            ToolTextButton {
                                text: box.frame.text("generate")
                                onClicked: {
                                    if (sentence.text.trim() === "")
                                        return
                                    generateDialog.close()
                                    box.page.generate(sentence.text)
                                }
                            }
                        }
                    }
                }

                Dialog {
                    id: capabilityDialog
                    modal: true
                        anchors.centerIn: parent
                    width: Math.min(460, box.width - 40)
                    title: box.frame.text("capabilityTitle")
                    onClosed: box.page.closeCapability()
                    contentItem: Column {
                        spacing: 8
                        Text { width: parent.width; wrapMode: Text.Wrap; text: box.page.capability.error || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                        Text { visible: (box.page.capability.suggestion || "") !== ""; text: box.frame.text("capabilityTry"); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted }
                        Text { width: parent.width; wrapMode: Text.Wrap; text: box.page.capability.suggestion || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                        ToolTextButton { anchors.right: parent.right; text: box.frame.text("gotIt"); onClicked: capabilityDialog.close() }
                    }
                }
            }
        }
    }
}
