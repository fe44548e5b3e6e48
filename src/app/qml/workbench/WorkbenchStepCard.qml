import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// One step of the open workflow: the drag handle, the kind's icon on its colour, "第 i 步" with
// the kind's badge and the window, the description, the enable switch and the delete button,
// and below the screenshot taken before the step. Dropping it elsewhere asks `page` to move it.
Rectangle {
    id: card
    objectName: "workbenchStepCard"
    required property var modelData
    required property int index
    // Drawn alone (no list), it has no step: an empty one.
    readonly property var step: modelData || ({})
    property var page: null
    property var list: null
    property real dragOffset: 0

    width: list ? list.width : 400
    height: column.height + 24
    radius: AppTheme.cardRadius
    color: AppTheme.surface
    border.color: handleArea.pressed ? AppTheme.focusRing : AppTheme.border
    opacity: step.enabled === false ? 0.55 : 1
    z: handleArea.pressed ? 5 : 0
    transform: Translate { y: card.dragOffset }

    Column {
        id: column
        x: 12; y: 12
        width: parent.width - 24
        spacing: 8

        Item {
            width: parent.width
            height: 40
            LauncherIcon {
                id: handle
                objectName: "workbenchStepHandle"
                name: "dragHandle"
                color: AppTheme.iconChevron
                lineWidth: 2.6
                anchors.verticalCenter: parent.verticalCenter
                MouseArea {
                    id: handleArea
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.SizeVerCursor
                    // The list would take the drag for a flick.
                    preventStealing: true
                    property real startY: 0
                    onPressed: (mouse) => startY = mapToItem(card.list.contentItem, mouse.x, mouse.y).y
                    onPositionChanged: (mouse) => card.dragOffset = mapToItem(card.list.contentItem, mouse.x, mouse.y).y - startY
                    onReleased: (mouse) => {
                        const centre = card.y + card.dragOffset + card.height / 2
                        let target = card.list.indexAt(20, centre)
                        if (target < 0)
                            target = card.dragOffset > 0 ? card.list.count - 1 : 0
                        card.dragOffset = 0
                        if (target !== card.index)
                            card.page.moveStep(card.index, target > card.index ? target + 1 : target)
                    }
                }
            }
            Rectangle {
                id: kindMark
                x: handle.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: 32; height: 32; radius: 16
                color: AppTheme[card.step.colorRole || "stepOther"]
                LauncherIcon { anchors.centerIn: parent; name: card.step.icon || "code"; color: AppTheme.onAccent; width: 16; height: 16 }
            }
            Column {
                anchors.left: kindMark.right; anchors.leftMargin: 10
                anchors.right: trailing.left; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    spacing: 8
                    Text {
                        text: card.step.number || ""
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true
                        color: AppTheme.textPrimary
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        height: 18; width: kindLabel.implicitWidth + 12; radius: 9
                        color: AppTheme.chipBackground
                        Text { id: kindLabel; anchors.centerIn: parent; text: card.step.label || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme[card.step.colorRole || "stepOther"] }
                    }
                    Text {
                        visible: (card.step.windowTitle || "") !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 260)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: card.step.windowTitle || ""
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                        color: AppTheme.textMuted
                    }
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Switch {
                    objectName: "workbenchStepSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: card.step.enabled === true
                    onToggled: {
                        card.page.toggleStep(card.step.id, checked)
                        checked = Qt.binding(() => card.step.enabled === true)
                    }
                }
                ToolTextButton {
                    objectName: "workbenchStepDelete"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "×"
                    ToolTip.visible: hovered
                    ToolTip.text: card.page ? card.page.text("close") : ""
                    onClicked: card.page.deleteStep(card.step.id)
                }
            }
        }
        Text {
            visible: text !== ""
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: card.step.description || ""
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
            color: AppTheme.textBody
        }
        Text {
            visible: text !== ""
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            font.italic: true
            text: card.step.ocrText || ""
            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
            color: AppTheme.textMuted
        }
        // The screenshot cropped to fill 80 units, on the band around the step's point.
        Item {
            objectName: "workbenchStepShot"
            visible: (card.step.screenshot || "") !== ""
            width: parent.width
            height: visible ? 80 : 0
            clip: true
            Image {
                readonly property real fullHeight: parent.width * (card.step.shotAspect || 0.5625)
                width: parent.width
                height: fullHeight
                y: Math.max(parent.height - fullHeight,
                            Math.min(0, parent.height / 2 - fullHeight * (card.step.shotFocus === undefined ? 0.5 : card.step.shotFocus)))
                source: card.step.screenshot || ""
                fillMode: Image.Stretch
                asynchronous: true
            }
        }
    }
}
