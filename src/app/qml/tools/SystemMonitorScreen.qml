import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The performance monitor (SystemMonitorTool): CPU, memory and disk cards with bars and
// history charts.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Flickable {
            id: flick
            readonly property var vm: page.model
            readonly property var t: vm.t
            contentHeight: column.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            BusyIndicator { anchors.centerIn: parent; running: !flick.vm.ready; visible: running }

            Column {
                id: column
                visible: flick.vm.ready
                x: 16; y: 8
                width: flick.width - 32
                spacing: 10
                ToolHeader { icon: "monitor_heart"; title: flick.t.perfTitle; subtitle: flick.t.perfSubtitle }
                Repeater {
                    model: [
                        { title: flick.t.perfCpu, text: flick.vm.cpuText, tone: flick.vm.cpuColor, bar: flick.vm.cpuBar, history: flick.vm.cpuHistory },
                        { title: flick.t.perfMem, text: flick.vm.memText, tone: flick.vm.memColor, bar: flick.vm.memBar, history: flick.vm.memHistory },
                        { title: flick.t.perfDisk, text: flick.vm.diskText, tone: flick.vm.diskColor, bar: flick.vm.diskBar, history: [] }
                    ]
                    delegate: Rectangle {
                        required property var modelData
                        width: column.width
                        height: card.height + 24
                        radius: AppTheme.cardRadius
                        color: AppTheme.surface
                        border.color: AppTheme.border
                        Column {
                            id: card
                            x: 12; y: 12
                            width: parent.width - 24
                            spacing: 8
                            Row {
                                spacing: 10
                                Text { text: modelData.title; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.textBody }
                                Text { text: modelData.text; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody; font.bold: true; color: modelData.tone }
                            }
                            Rectangle {
                                width: parent.width; height: 6; radius: 3
                                color: AppTheme.chipBackground
                                Rectangle { width: parent.width * modelData.bar; height: parent.height; radius: 3; color: modelData.tone; Behavior on width { NumberAnimation { duration: 300 } } }
                            }
                            SystemMonitorChart {
                                visible: modelData.history.length >= 2
                                width: parent.width
                                tone: modelData.tone
                                points: visible ? flick.vm.chart(modelData.history, width, 60) : []
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: flick.t.perfFooter
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint
                }
            }
        }
    }
}
