import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The task editor over the scheduled task screen: it works on the view model's draft and
// writes it back on "保存".
Item {
    id: editor
    property var vm: null
    readonly property var t: vm ? vm.t : ({})
    readonly property var d: vm ? vm.draft : ({})

    Rectangle { anchors.fill: parent; color: AppTheme.splashEdge; opacity: 0.4 }
    MouseArea { anchors.fill: parent }

    component Choice: Rectangle {
        property string label
        property bool chosen: false
        signal picked()
        width: choiceText.implicitWidth + 18; height: 26; radius: 13
        color: chosen ? AppTheme.accent : AppTheme.chipBackground
        Text { id: choiceText; anchors.centerIn: parent; text: parent.label; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: parent.chosen ? AppTheme.onAccent : AppTheme.textBody }
        MouseArea { anchors.fill: parent; onClicked: parent.picked() }
    }
    component FieldLabel: Text {
        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; font.bold: true
        color: AppTheme.textMuted
    }

    Loader {
        anchors.fill: parent
        active: editor.vm !== null
        sourceComponent: dialog
    }

    Component {
        id: dialog
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        height: Math.min(parent.height - 24, form.implicitHeight + footer.height + 44)
        radius: AppTheme.cardRadius
        color: AppTheme.surface
        // "取消" and "保存" stay in sight however long the form is.
        Row {
            id: footer
            anchors.right: parent.right; anchors.bottom: parent.bottom
            anchors.margins: 12
            spacing: 8
            ToolTextButton { objectName: "cronEditCancel"; text: editor.t.cronCancel; onClicked: editor.vm.closeEditor() }
            ToolBusyButton { objectName: "cronEditSave"; text: editor.t.cronSave; onClicked: editor.vm.saveEditor() }
        }
        Flickable {
            anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
            anchors.bottom: footer.top
            anchors.margins: 16
            anchors.bottomMargin: 8
            contentHeight: form.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: form
                width: parent.width
                spacing: 8
                Text { text: editor.t.cronEdit; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading; font.bold: true; color: AppTheme.textPrimary }
                FieldLabel { text: editor.t.cronName }
                ToolField {
                    objectName: "cronEditName"
                    width: parent.width
                    text: editor.d.name || ""
                    onEdited: function(v) { if (v !== editor.d.name) editor.vm.setDraft("name", v) }
                }
                FieldLabel { text: editor.t.cronActionType }
                Flow {
                    width: parent.width; spacing: 6
                    Repeater {
                        model: [["command", editor.t.cronExecCommand], ["reminder", editor.t.cronActReminder], ["open_app", editor.t.cronActOpenApp]]
                        Choice { required property var modelData; label: modelData[1]; chosen: editor.d.action === modelData[0]; onPicked: editor.vm.setDraft("action", modelData[0]) }
                    }
                }
                FieldLabel { text: editor.t.cronInterval }
                Flow {
                    width: parent.width; spacing: 6
                    Repeater {
                        model: [["once", editor.t.cronOnce], ["daily", editor.t.cronEveryDay], ["weekly", editor.t.cronEveryWeek], ["monthly", editor.t.cronEveryMonth], ["minutes", editor.t.cronMinutes]]
                        Choice { required property var modelData; label: modelData[1]; chosen: editor.d.interval === modelData[0]; onPicked: editor.vm.setDraft("interval", modelData[0]) }
                    }
                }
                Row {
                    visible: editor.d.interval === "minutes"
                    spacing: 8
                    FieldLabel { text: editor.t.cronEvery; anchors.verticalCenter: parent.verticalCenter }
                    Slider {
                        width: 220
                        from: 1; to: 120; stepSize: 1
                        value: editor.d.minuteInterval || 30
                        onMoved: editor.vm.setDraft("minuteInterval", value)
                    }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: (editor.d.minuteInterval || 30) + editor.t.cronMinuteUnit; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textPrimary }
                }
                Row {
                    visible: editor.d.interval !== "minutes"
                    spacing: 8
                    FieldLabel { text: editor.t.cronTime; anchors.verticalCenter: parent.verticalCenter }
                    ToolField {
                        objectName: "cronEditTime"
                        width: 120
                        placeholderText: "HH:mm"
                        text: editor.d.time || ""
                        onEdited: function(v) { if (v !== editor.d.time) editor.vm.setDraft("time", v) }
                    }
                }
                Text {
                    objectName: "cronEditError"
                    visible: (editor.d.error || "") !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: editor.d.error || ""
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                    color: AppTheme.dangerText
                }
                FieldLabel { visible: editor.d.interval === "weekly"; text: editor.t.cronWeekday }
                Flow {
                    visible: editor.d.interval === "weekly"
                    width: parent.width; spacing: 6
                    Repeater {
                        model: 7
                        Choice { required property int index; label: editor.t.cronWeekdayNames.split(",")[index]; chosen: editor.d.weekday === index + 1; onPicked: editor.vm.setDraft("weekday", index + 1) }
                    }
                }
                Row {
                    visible: editor.d.interval === "monthly"
                    spacing: 8
                    FieldLabel { text: editor.t.cronMonthly; anchors.verticalCenter: parent.verticalCenter }
                    ComboBox {
                        width: 100
                        model: 31
                        currentIndex: (editor.d.monthDay || 1) - 1
                        displayText: (currentIndex + 1) + editor.t.cronDayUnit
                        delegate: ItemDelegate { required property int index; text: (index + 1) + editor.t.cronDayUnit; width: 100 }
                        onActivated: function(i) { editor.vm.setDraft("monthDay", i + 1) }
                    }
                }
                FieldLabel {
                    text: editor.d.action === "command" ? editor.t.cronCommandLabel
                        : editor.d.action === "open_app" ? editor.t.cronAppLabel : editor.t.cronReminderLabel
                }
                ToolField {
                    objectName: "cronEditDetail"
                    width: parent.width
                    readonly property string key: editor.d.action === "command" ? "command" : editor.d.action === "open_app" ? "appPath" : "reminderText"
                    placeholderText: editor.d.action === "command" ? editor.t.cronCommandHint
                                   : editor.d.action === "open_app" ? editor.t.cronAppHint : editor.t.cronReminderHint
                    text: editor.d[key] || ""
                    onEdited: function(v) { if (v !== editor.d[key]) editor.vm.setDraft(key, v) }
                }
            }
        }
    }
    }
}
