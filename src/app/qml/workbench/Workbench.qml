import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// The workbench window's screen: title bar, sidebar and the selected page, with the tool
// page and the knowledge dialog over the content and the flash tip at the bottom. It draws
// `workbench` (WorkbenchFrame) and nothing else decides here.
Item {
    id: holder
    anchors.fill: parent
    focus: true
    // The frame the application put beside this view; none when the view is loaded alone.
    readonly property var frame: typeof workbench !== "undefined" ? workbench : null
    Loader {
        anchors.fill: parent
        active: holder.frame !== null
        focus: true
        sourceComponent: body
    }

    Component {
        id: body
        Item {
            id: root
            objectName: "workbenchRoot"
            focus: true

            readonly property var frame: holder.frame

            // Escape closes what lies over the page; the window itself stays. A shortcut of the
            // window, so it works wherever the focus is inside it.
            Shortcut {
                sequence: "Escape"
                onActivated: {
                    if (root.frame.knowledge)
                        root.frame.closeKnowledge()
                    else if (root.frame.settings.dialog.kind !== undefined)
                        root.frame.settings.closeDialog()
                    else if (root.frame.toolPage)
                        root.frame.closeToolPage()
                }
            }

            Rectangle { anchors.fill: parent; color: AppTheme.surfaceSubtle }

            WorkbenchTitleBar {
                id: titleBar
                anchors.left: parent.left; anchors.right: parent.right
                frame: root.frame
            }

            WorkbenchSidebar {
                id: sidebar
                anchors.top: titleBar.bottom; anchors.bottom: parent.bottom
                frame: root.frame
            }

            // The collapse tab between the sidebar and the page.
            Rectangle {
                id: collapseTab
                objectName: "workbenchCollapseTab"
                x: sidebar.width
                anchors.verticalCenter: sidebar.verticalCenter
                width: 14; height: 38
                radius: 4
                color: tabArea.containsMouse ? AppTheme.controlHover : AppTheme.surface
                border.color: AppTheme.border
                z: 2
                Text {
                    anchors.centerIn: parent
                    text: root.frame.sidebarCollapsed ? "›" : "‹"
                    color: AppTheme.iconMuted
                    font.pixelSize: AppTheme.fontBody
                }
                MouseArea {
                    id: tabArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.frame.toggleSidebar()
                    ToolTip.visible: containsMouse
                    ToolTip.text: root.frame.sidebarCollapsed ? root.frame.text("expandSidebar")
                                                              : root.frame.text("collapseSidebar")
                }
            }

            Item {
                id: content
                objectName: "workbenchContent"
                anchors.top: titleBar.bottom; anchors.bottom: parent.bottom
                anchors.left: sidebar.right; anchors.right: parent.right

                Loader {
                    anchors.fill: parent
                    objectName: "workbenchPage"
                    sourceComponent: {
                        const i = root.frame.pageIndex
                        if (i === 0) return toolboxPage
                        if (i === 1) return automationPage
                        if (i === 2 || i === 3 || i === 4) return listPage
                        if (i === 5) return settingsPage
                        return unavailablePage
                    }
                }

                Component {
                    id: toolboxPage
                    WorkbenchToolbox { frame: root.frame; page: root.frame.toolbox }
                }
                Component {
                    id: automationPage
                    WorkbenchAutomation { page: root.frame.automation }
                }
                Component {
                    id: listPage
                    WorkbenchListPage {
                        page: root.frame.pageIndex === 2 ? root.frame.pipelines
                            : root.frame.pageIndex === 3 ? root.frame.skills : root.frame.devices
                    }
                }
                Component {
                    id: settingsPage
                    WorkbenchSettings { frame: root.frame; page: root.frame.settings }
                }
                Component {
                    id: unavailablePage
                    Item {
                        objectName: "workbenchUnavailable"
                        Text {
                            anchors.centerIn: parent
                            text: root.frame.text("unavailablePage")
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading
                            color: AppTheme.textMuted
                        }
                    }
                }

                // The tool page pushed over the content.
                Rectangle {
                    anchors.fill: parent
                    visible: root.frame.toolPage !== null
                    color: AppTheme.surface
                    z: 5
                    Row {
                        id: toolBar
                        height: 44
                        x: 12
                        spacing: 8
                        ToolTextButton {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "‹"
                            objectName: "workbenchToolBack"
                            ToolTip.visible: hovered
                            ToolTip.text: root.frame.text("toolPageBack")
                            onClicked: root.frame.closeToolPage()
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.frame.toolPageTitle
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontHeading
                            font.bold: true
                            color: AppTheme.textPrimary
                        }
                    }
                    BrowserScreen {
                        anchors.top: toolBar.bottom; anchors.bottom: parent.bottom
                        anchors.left: parent.left; anchors.right: parent.right
                        model: root.frame.toolPage
                    }
                }
            }

            Loader {
                anchors.fill: parent
                active: root.frame.knowledge !== null
                z: 10
                sourceComponent: WorkbenchKnowledgeDialog { frame: root.frame; dialog: root.frame.knowledge }
            }

            // The flash tip: 24 units from the sides, 96 from the bottom, for 1.2 s.
            Rectangle {
                objectName: "workbenchFlashTip"
                z: 20
                visible: root.frame.flash.visible
                anchors.left: parent.left; anchors.right: parent.right
                anchors.leftMargin: 24; anchors.rightMargin: 24
                anchors.bottom: parent.bottom; anchors.bottomMargin: 96
                height: tipText.implicitHeight + 20
                radius: AppTheme.controlRadius
                color: AppTheme.capsulePanel
                opacity: 0.94
                Text {
                    id: tipText
                    anchors.centerIn: parent
                    width: parent.width - 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.frame.flash.text
                    color: AppTheme.capsuleText
                    font.family: AppTheme.fontFamily; font.pointSize: 13
                }
            }

            WorkbenchResizeEdges { anchors.fill: parent; z: 30; enabled: !root.frame.maximised }
        }
    }
}
