import QtQuick
import Kestrova

// The panel of all tools that replaces the launcher body: a sidebar with the three views and
// the action items, and the selected view's tools as cards, three per row.
Item {
    id: panel
    property MiniWindow model: null
    readonly property var tools: model ? model.panelTools : []
    // Printable keys pressed while the panel has the keyboard.
    signal typed(string text)
    property alias grid: grid

    // After the panel has become visible: an invisible item cannot take the focus.
    function takeFocus() {
        Qt.callLater(function() {
            grid.currentIndex = 0
            grid.forceActiveFocus()
        })
    }
    function openCurrent() {
        if (grid.currentIndex >= 0 && grid.currentIndex < tools.length)
            panel.model._openTool(tools[grid.currentIndex].key)
    }

    Rectangle {
        id: sidebar
        width: AppTheme.sidebarWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 10
        radius: AppTheme.fieldRadius
        color: AppTheme.surfaceSubtle

        Column {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 2
            Repeater {
                model: panel.model ? panel.model.panelViews : []
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool selected: panel.model && panel.model.panelView === modelData.view
                    width: parent.width; height: AppTheme.sidebarItemHeight; radius: AppTheme.controlRadius
                    color: selected ? AppTheme.selectedWash : viewHover.containsMouse ? AppTheme.sidebarHover : "transparent"
                    Text {
                        x: 12; anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                        font.bold: parent.selected
                        color: parent.selected ? AppTheme.accent : AppTheme.textPrimary
                    }
                    MouseArea { id: viewHover; anchors.fill: parent; hoverEnabled: true; onClicked: panel.model.setPanelView(modelData.view) }
                }
            }
            Item { width: parent.width; height: 9; Rectangle { y: 4; x: 8; width: parent.width - 16; height: 1; color: AppTheme.dividerSoft } }
            Repeater {
                model: panel.model ? panel.model.panelActions : []
                delegate: Rectangle {
                    required property var modelData
                    width: parent.width; height: AppTheme.sidebarActionHeight; radius: AppTheme.controlRadius
                    color: actHover.containsMouse ? AppTheme.sidebarHover : "transparent"
                    LauncherIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; width: 15; height: 15; name: modelData.icon; color: AppTheme.iconMuted }
                    Text {
                        x: 32; anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody
                    }
                    MouseArea { id: actHover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: panel.model.runPanelAction(modelData.act) }
                }
            }
        }
    }

    Item {
        anchors.left: sidebar.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Row {
            id: heading
            x: 4; y: 2
            spacing: 8
            Text {
                objectName: "panelTitle"
                text: panel.model ? panel.model.panelTitle : ""
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary
            }
            Text {
                objectName: "panelCount"
                anchors.baseline: parent.children[0].baseline
                text: panel.model ? panel.model.panelCountText : ""
                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.textMuted
            }
        }

        GridView {
            id: grid
            objectName: "panelGrid"
            anchors.top: heading.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            cellWidth: Math.floor(width / 3)
            cellHeight: AppTheme.panelCardHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.tools
            // Arrows move through the cards, Enter opens one, typing searches.
            keyNavigationEnabled: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: panel.model ? panel.model.panelTitle : ""
            Keys.onReturnPressed: panel.openCurrent()
            Keys.onEnterPressed: panel.openCurrent()
            Keys.onPressed: function(event) {
                if (event.text.length > 0 && event.text.charCodeAt(0) > 32 && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
                    panel.typed(event.text)
                    event.accepted = true
                }
            }
            delegate: Item {
                id: card
                required property var modelData
                required property int index
                readonly property bool current: grid.activeFocus && grid.currentIndex === index
                width: grid.cellWidth; height: grid.cellHeight
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name
                Accessible.description: modelData.desc
                Accessible.selected: current
                Accessible.onPressAction: panel.model._openTool(modelData.key)
                Rectangle {
                    anchors.fill: parent; anchors.margins: 4; radius: AppTheme.cardRadius
                    color: cardHover.containsMouse || card.current ? AppTheme.cardHover : AppTheme.surface
                    border.color: card.current ? AppTheme.accent : cardHover.containsMouse ? AppTheme.focusRing : AppTheme.border
                    border.width: card.current ? 2 : 1
                    Rectangle {
                        id: badge
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: AppTheme.badgeSize; height: AppTheme.badgeSize; radius: AppTheme.badgeRadius
                        color: "transparent"
                        Rectangle { anchors.fill: parent; radius: parent.radius; color: modelData.tint; opacity: 0.13 }
                        LauncherIcon { anchors.centerIn: parent; width: 19; height: 19; name: modelData.icon; color: modelData.tint }
                    }
                    Column {
                        anchors.left: badge.right; anchors.leftMargin: 10
                        anchors.right: parent.right; anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { width: parent.width; elide: Text.ElideRight; text: modelData.name; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
                        Text { width: parent.width; elide: Text.ElideRight; text: modelData.desc; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                    }
                    MouseArea { id: cardHover; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: panel.model._openTool(modelData.key) }
                }
            }
        }
    }
}
