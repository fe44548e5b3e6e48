import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The runner of a registered backend tool (CraftToolRunView): a form from the tool's
// parameter schema, "运行", and the result or the error.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Flickable {
            id: flick
            readonly property var vm: page.model
            contentHeight: column.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                x: 16; y: 8
                width: flick.width - 32
                spacing: 10

                ToolHeader { icon: "build"; title: flick.vm.title; subtitle: flick.vm.description }
                Repeater {
                    model: flick.vm.fields
                    delegate: Column {
                        required property var modelData
                        width: column.width
                        spacing: 4
                        ToolSectionLabel { text: modelData.label }
                        ToolField {
                            objectName: "runField_" + modelData.key
                            width: parent.width
                            lines: modelData.lines
                            numeric: modelData.kind === "number"
                            enabled: !flick.vm.busy
                            placeholderText: modelData.hint
                            onEdited: function(t) { flick.vm.setValue(modelData.key, t) }
                            onAccepted: flick.vm.run()
                        }
                    }
                }
                Row {
                    spacing: 8
                    ToolBusyButton { objectName: "runButton"; text: flick.vm.runText; busy: flick.vm.busy; onClicked: flick.vm.run() }
                    ToolTextButton { text: texts.runBack; onClicked: flick.vm.back() }
                }
                ToolResultBox {
                    objectName: "runOutcome"
                    visible: text !== ""
                    width: parent.width
                    good: flick.vm.error === ""
                    text: flick.vm.error !== "" ? flick.vm.error : flick.vm.result
                }
            }
        }
    }
}
