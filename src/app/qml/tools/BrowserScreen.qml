import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The browser tab and the backend's tool pages (BrowserPage): an address bar over the web
// view, or, without the web component, a note and "在浏览器中打开".
Item {
    id: page
    property var model: null

    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: Item {
            id: body
            readonly property var vm: page.model

            Row {
                id: bar
                x: 12
                width: parent.width - 24
                height: 40
                spacing: 6
                ToolTextButton { anchors.verticalCenter: parent.verticalCenter; text: texts.browserBack; enabled: view.item !== null; onClicked: view.item.goBack() }
                ToolTextButton { anchors.verticalCenter: parent.verticalCenter; text: texts.browserForward; enabled: view.item !== null; onClicked: view.item.goForward() }
                ToolTextButton { anchors.verticalCenter: parent.verticalCenter; text: texts.browserReload; enabled: view.item !== null; onClicked: view.item.reload() }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: bar.width - x - openButton.width - 6
                    height: 28
                    radius: AppTheme.controlRadius
                    color: AppTheme.fieldBackground
                    Text {
                        objectName: "browserAddress"
                        anchors.fill: parent
                        anchors.leftMargin: 10; anchors.rightMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: body.vm.currentAddress
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                        color: AppTheme.textBody
                    }
                }
                ToolTextButton {
                    id: openButton
                    anchors.verticalCenter: parent.verticalCenter
                    text: texts.browserOpenSystem
                    onClicked: body.vm.openInSystemBrowser()
                }
            }
            Rectangle {
                anchors.top: bar.bottom
                width: parent.width; height: 2
                color: AppTheme.accent
                visible: body.vm.loading && body.vm.webEngineAvailable
            }

            Loader {
                id: view
                objectName: "browserView"
                anchors.top: bar.bottom; anchors.topMargin: 2
                anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                // The software renderer clips square: the page stops short of the launcher's
                // rounded lower corners instead of painting over them.
                anchors.bottomMargin: GraphicsInfo.api === GraphicsInfo.Software ? AppTheme.launcherRadius : 0
                active: body.vm.webEngineAvailable
                source: "BrowserWebView.qml"
                onLoaded: item.model = body.vm
            }

            Column {
                objectName: "browserFallback"
                visible: !body.vm.webEngineAvailable
                anchors.centerIn: view
                spacing: 14
                width: Math.min(parent.width - 48, 460)
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: texts.browserNoEngine
                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                    color: AppTheme.textMuted
                }
                ToolBusyButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: texts.browserOpenExternal
                    onClicked: body.vm.openInSystemBrowser()
                }
            }
        }
    }
}
