import QtQuick
import QtQuick.Controls.Basic
import Kestrova

// A list page (pipelines, skills, devices): heading, section label, then one card per item
// or the placeholder card with the backend's reason when it gave one.
Item {
    id: holder
    property var page: null
    Loader {
        anchors.fill: parent
        active: holder.page !== null
        sourceComponent: Component {
            Flickable {
                id: flick
                objectName: "workbenchListPage"
                readonly property var page: holder.page
                contentHeight: column.height + 40
                clip: true
                Component.onCompleted: page.ensureLoaded()
                onPageChanged: if (page) page.ensureLoaded()

                readonly property string icon: page.kind === "pipelines" ? "pipeline" : page.kind === "skills" ? "skills" : "app"

                Column {
                    id: column
                    x: 20; y: 20
                    width: flick.width - 40
                    spacing: 12

                    Row {
                        spacing: 10
                        LauncherIcon { name: flick.icon; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: flick.page.heading
                            font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontPageTitle; font.bold: true
                            color: AppTheme.textPrimary
                        }
                    }
                    Text {
                        text: flick.page.section
                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                        color: AppTheme.textMuted
                    }

                    Rectangle {
                        objectName: "workbenchListLoading"
                        visible: flick.page.state === "loading"
                        width: parent.width; height: 64; radius: AppTheme.cardRadius
                        color: AppTheme.surface; border.color: AppTheme.border
                        BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: parent.visible }
                    }

                    // The placeholder card.
                    Rectangle {
                        objectName: "workbenchPlaceholder"
                        visible: flick.page.state === "empty"
                        width: parent.width; height: placeholder.height + 40; radius: AppTheme.cardRadius
                        color: AppTheme.surface; border.color: AppTheme.border
                        Column {
                            id: placeholder
                            x: 20; y: 20
                            width: parent.width - 40
                            spacing: 8
                            Row {
                                spacing: 10
                                LauncherIcon { name: flick.icon; color: AppTheme.iconMuted; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: flick.page.emptyTitle
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true
                                    color: AppTheme.textPrimary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    height: 18; width: soon.implicitWidth + 12; radius: 9
                                    color: AppTheme.chipBackground
                                    Text { id: soon; anchors.centerIn: parent; text: flick.page.comingSoon; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textMuted }
                                }
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: flick.page.emptyText
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontBody
                                color: AppTheme.textMuted
                            }
                            Text {
                                objectName: "workbenchListNote"
                                visible: flick.page.note !== ""
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: flick.page.note
                                font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                                color: AppTheme.textFaint
                            }
                        }
                    }

                    Repeater {
                        model: flick.page.state === "filled" ? flick.page.cards : []
                        delegate: Rectangle {
                            id: card
                            required property var modelData
                            required property int index
                            width: column.width; height: 64
                            radius: AppTheme.cardRadius
                            color: AppTheme.surface; border.color: AppTheme.border

                            LauncherIcon {
                                id: cardIcon
                                x: 16; anchors.verticalCenter: parent.verticalCenter
                                name: flick.icon
                                color: flick.page.kind !== "devices" || card.modelData.online ? AppTheme.accent : AppTheme.textFaint
                            }
                            Column {
                                anchors.left: cardIcon.right; anchors.leftMargin: 12
                                anchors.right: trailing.left; anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Row {
                                    spacing: 6
                                    Text {
                                        text: card.modelData.name
                                        font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontRowTitle; font.bold: true
                                        color: AppTheme.textPrimary
                                    }
                                    Rectangle {
                                        visible: flick.page.kind === "devices"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 7; height: 7; radius: 3.5
                                        color: card.modelData.online ? AppTheme.capsuleSuccess : AppTheme.textFaint
                                    }
                                }
                                Text {
                                    readonly property string line: flick.page.kind === "devices" ? (card.modelData.model || "") : (card.modelData.description || "")
                                    visible: line !== ""
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: line
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                                    color: AppTheme.textMuted
                                }
                            }
                            Row {
                                id: trailing
                                anchors.right: parent.right; anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle {
                                    visible: flick.page.kind === "pipelines" && (card.modelData.badge || "") !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    height: 20; width: badge.implicitWidth + 14; radius: 10
                                    color: AppTheme.chipBackground
                                    Text { id: badge; anchors.centerIn: parent; text: card.modelData.badge || ""; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontCaption; color: AppTheme.textBody }
                                }
                                Switch {
                                    objectName: "workbenchSkillSwitch"
                                    visible: flick.page.kind === "skills"
                                    anchors.verticalCenter: parent.verticalCenter
                                    checked: card.modelData.enabled === true
                                    onToggled: {
                                        flick.page.toggleSkill(card.index, checked)
                                        // The switch follows the backend's answer, not the click.
                                        checked = Qt.binding(() => card.modelData.enabled === true)
                                    }
                                }
                                Text {
                                    visible: flick.page.kind === "devices" && (card.modelData.os || "") !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: card.modelData.os || ""
                                    font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.fontLabel
                                    color: AppTheme.textMuted
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
