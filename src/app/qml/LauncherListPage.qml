import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// One of the launcher's three backend lists (skills, pipelines, automation): title and
// "刷新", a spinner while loading, the empty box, or one card per item with its actions.
Item {
    id: page
    property var lists: null
    property string kind: ""   // entrySkills, entryPipeline, entryAutomation
    readonly property var t: lists ? lists.t : ({})
    readonly property bool loading: lists !== null && (kind === "entrySkills" ? lists.loadingSkills : kind === "entryPipeline" ? lists.loadingPipelines : lists.loadingAutomation)
    readonly property var items: lists === null ? [] : (kind === "entrySkills" ? lists.skills : kind === "entryPipeline" ? lists.pipelines : lists.automation)
    readonly property string title: kind === "entrySkills" ? (t.skillsTitle || "") : kind === "entryPipeline" ? (t.pipelinesTitle || "") : (t.automationTitle || "")
    readonly property string emptyCaption: kind === "entrySkills" ? (t.skillsEmpty || "") : kind === "entryPipeline" ? (t.pipelinesEmpty || "") : (t.automationEmpty || "")
    readonly property string emptyHint: kind === "entrySkills" ? (t.skillsEmptyHint || "") : kind === "entryPipeline" ? (t.pipelinesEmptyHint || "") : (t.automationEmptyHint || "")

    Item {
        id: header
        x: 16; width: parent.width - 32; height: 36
        Text { objectName: "listTitle"; anchors.verticalCenter: parent.verticalCenter; text: page.title; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true; color: AppTheme.textPrimary }
        ToolTextButton {
            objectName: "listRefresh"
            anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
            text: (page.t.refresh || "")
            enabled: !page.loading
            onClicked: page.lists.load(page.kind)
        }
    }

    CapsuleSpinner {
        visible: page.loading
        anchors.centerIn: parent
    }

    Rectangle {
        objectName: "listEmpty"
        visible: !page.loading && page.items.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: header.bottom; anchors.topMargin: 40
        width: 320; height: 110; radius: AppTheme.fieldRadius
        color: AppTheme.surfaceSubtle
        border.color: AppTheme.border
        Column {
            anchors.centerIn: parent
            spacing: 6
            LauncherIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 26; height: 26; name: page.kind === "entryAutomation" ? "schedule" : page.kind === "entryPipeline" ? "pipeline" : "skills"; color: AppTheme.textFaint }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: page.emptyCaption; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: page.emptyHint; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
        }
    }

    ListView {
        id: cards
        visible: !page.loading && page.items.length > 0
        anchors.top: header.bottom; anchors.topMargin: 6
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: openBox.visible ? openBox.top : parent.bottom
        anchors.leftMargin: 16; anchors.rightMargin: 16
        clip: true
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        model: page.items
        delegate: Rectangle {
            required property var modelData
            required property int index
            width: cards.width; height: 56; radius: AppTheme.cardRadius
            color: AppTheme.surface
            border.color: AppTheme.border
            LauncherIcon {
                id: cardIcon
                x: 12; anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20
                name: page.kind === "entrySkills" ? "build" : page.kind === "entryAutomation" ? "schedule" : modelData.status === "success" ? "check" : modelData.status === "failed" ? "error" : "schedule"
                color: page.kind === "entryAutomation" ? (modelData.active ? AppTheme.successText : AppTheme.textFaint)
                     : page.kind === "entryPipeline" ? (modelData.status === "success" ? AppTheme.successText : modelData.status === "failed" ? AppTheme.dangerText : AppTheme.textFaint)
                     : AppTheme.accent
            }
            Column {
                anchors.left: cardIcon.right; anchors.leftMargin: 10
                anchors.right: actions.left; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { width: parent.width; elide: Text.ElideRight; text: modelData.title; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
                Text {
                    width: parent.width; elide: Text.ElideRight
                    readonly property string line: page.kind === "entrySkills" ? modelData.description : page.kind === "entryAutomation" ? modelData.line : [modelData.duration, modelData.error].filter(function(s) { return s !== "" }).join("  ")
                    visible: line !== ""
                    text: line
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption
                    color: modelData.error ? AppTheme.dangerText : AppTheme.textMuted
                }
            }
            Row {
                id: actions
                anchors.right: parent.right; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                ToolTextButton {
                    visible: page.kind === "entrySkills" && modelData.toggleable
                    text: modelData.enabled ? (page.t.skillOn || "") : (page.t.skillOff || "")
                    onClicked: page.lists.toggleSkill(index)
                }
                ToolTextButton {
                    visible: page.kind === "entryPipeline" && modelData.canSave === true
                    text: (page.t.saveAsTemplate || "")
                    onClicked: page.lists.saveAsTemplate(index)
                }
                ToolTextButton {
                    visible: page.kind === "entryPipeline" && modelData.canRerun === true
                    objectName: "rerun_" + index
                    text: (page.t.rerun || "")
                    ToolTip.visible: hovered
                    ToolTip.text: (page.t.rerun || "")
                    onClicked: page.lists.rerunPipeline(index)
                }
                ToolTextButton { visible: page.kind === "entryAutomation"; text: (page.t.wfOpen || ""); onClicked: page.lists.openWorkflowAt(index) }
                ToolTextButton { visible: page.kind === "entryAutomation"; text: (page.t.wfPlay || ""); onClicked: page.lists.playWorkflow(index) }
                ToolTextButton { visible: page.kind === "entryAutomation"; text: (page.t.wfDelete || ""); onClicked: page.lists.deleteWorkflow(index) }
            }
        }
    }

    // The workflow opened from the automation list: its steps in order.
    Rectangle {
        id: openBox
        visible: page.kind === "entryAutomation" && page.lists !== null && page.lists.openWorkflow.id !== undefined
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 16
        height: Math.min(160, stepList.implicitHeight + 44)
        radius: AppTheme.cardRadius
        color: AppTheme.surfaceSubtle
        border.color: AppTheme.border
        Text { x: 12; y: 10; text: visible ? page.lists.openWorkflow.name : ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.textPrimary }
        LauncherIcon {
            anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 10
            width: 12; height: 12; name: "close"; color: AppTheme.textMuted; lineWidth: 2.4
            MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: page.lists.closeWorkflow() }
        }
        Column {
            id: stepList
            x: 12; y: 32
            spacing: 2
            Text { visible: openBox.visible && page.lists.openWorkflow.steps.length === 0; text: (page.t.wfNoSteps || ""); font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
            Repeater {
                model: openBox.visible ? page.lists.openWorkflow.steps : []
                delegate: Text { required property var modelData; required property int index; text: (index + 1) + ". " + modelData; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textBody }
            }
        }
    }
}
