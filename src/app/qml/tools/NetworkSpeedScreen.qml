import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The speed test (NetworkSpeedTool): latency, download and upload gauges and the start button.
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model
            readonly property var t: vm.t
            Column {
                x: 16; y: 8
                width: body.width - 32
                spacing: 12
                ToolHeader { icon: "speed"; title: body.t.speedTitle; subtitle: body.t.speedSubtitle }
                Row {
                    width: parent.width
                    spacing: 10
                    NetworkSpeedGauge { width: (parent.width - 20) / 3; title: body.t.speedLatency; valueText: body.vm.latencyText; tone: body.vm.latencyColor; hasValue: body.vm.hasLatency; animated: false }
                    NetworkSpeedGauge { width: (parent.width - 20) / 3; title: body.t.speedDownload; valueText: body.vm.downloadText; tone: body.vm.downloadColor; hasValue: body.vm.hasDownload }
                    NetworkSpeedGauge { width: (parent.width - 20) / 3; title: body.t.speedUpload; valueText: body.vm.uploadText; tone: body.vm.uploadColor; hasValue: body.vm.hasUpload }
                }
                ToolBusyButton {
                    objectName: "speedStart"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: body.vm.buttonText
                    busy: body.vm.running
                    onClicked: body.vm.start()
                }
                Text {
                    visible: body.vm.error !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: body.vm.error
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel; color: AppTheme.errorIcon
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: body.vm.footer
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textFaint
                }
            }
        }
    }
}
