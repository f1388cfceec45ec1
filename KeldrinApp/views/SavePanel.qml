pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Keldrin

// Where no portal answers, the export sheet's own save panel: Qt 6.4's save dialog drops a typed
// name and a change of folder, and speaks English. Folders to walk, the files already there, the
// name to save as, and a question before an existing file is replaced.
Popup {
    id: panel
    objectName: "savePanel"
    required property ExportSession session
    property string title
    // The folder shown, as a file URL.
    property url folder: panel.session.homeFolder()
    // Which files to list beside the folders ("*.json").
    property var nameFilters: ["*"]
    signal chosen(url file)

    function ask(title, name) {
        panel.title = title
        nameField.text = name
        open()
    }
    function save() {
        if (!panel.session.canSave(folder, nameField.text))
            return
        const target = panel.session.saveTarget(folder, nameField.text)
        if (panel.session.fileExists(target)) {
            replaceAlert.target = target
            replaceAlert.open()
            return
        }
        finish(target)
    }
    function finish(target) {
        close()
        chosen(target)
    }
    function openFolder(folderUrl) {
        folder = folderUrl
        entries.currentIndex = 0
    }

    // Over the sheet it belongs to, like the sheet's own alerts.
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle { color: Theme.scrim }
    onOpened: {
        nameField.field.forceActiveFocus()
        // The name is typed over, the extension kept.
        const dot = nameField.text.lastIndexOf(".")
        nameField.field.select(0, dot > 0 ? dot : nameField.text.length)
    }

    // The content's ids are used by the panel's functions, so creating it at once is intended.
    contentItem: FocusScope {  // qmllint disable deferred-property-id
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: panel.title

        // Qt 6.4's qmllint does not know StandardKey: the line that uses it says so.
        Shortcut {
            sequences: [StandardKey.Cancel]  // qmllint disable unqualified
            enabled: panel.opened && !replaceAlert.visible
            onActivated: panel.close()
        }

        Rectangle {
            id: card
            objectName: "savePanelCard"
            width: Math.min(400, parent.width - 16)
            height: Math.min(parent.height - 16, 440)
            anchors.centerIn: parent
            radius: Theme.cardRadius
            color: Theme.canvas
            border.width: 0.6
            border.color: Theme.hairline

            SheetHeader {
                id: header
                width: parent.width
                title: panel.title
                closeName: "savePanelClose"
                onCloseRequested: panel.close()
            }

            Item {
                id: place
                anchors.top: header.bottom
                x: Theme.hPad
                width: parent.width - 2 * Theme.hPad
                height: 30
                SheetButton {
                    id: upButton
                    objectName: "saveFolderUp"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    small: true
                    text: "上一级"
                    enabled: panel.session.hasParent(panel.folder)
                    onClicked: panel.openFolder(panel.session.parentFolder(panel.folder))
                }
                ReadText {
                    objectName: "saveFolder"
                    anchors.left: upButton.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideMiddle
                    text: "位置：" + panel.session.shownFolder(panel.folder)
                    font.pointSize: Theme.pt(11)
                    color: Theme.secondary
                }
            }

            Rectangle {
                id: listFrame
                anchors.top: place.bottom
                anchors.topMargin: 6
                anchors.bottom: nameField.top
                anchors.bottomMargin: 10
                x: Theme.hPad
                width: parent.width - 2 * Theme.hPad
                radius: Theme.controlRadius
                color: Theme.field
                border.width: 0.8
                border.color: Theme.hairline

                ReadText {
                    objectName: "saveFolderEmpty"
                    anchors.centerIn: parent
                    visible: entries.count === 0
                    text: "这里没有文件夹，也没有同类文件"
                    font.pointSize: Theme.pt(11)
                    color: Theme.secondary
                }
                ListView {
                    id: entries
                    objectName: "saveEntries"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    highlightMoveDuration: 0
                    boundsBehavior: Flickable.StopAtBounds
                    Accessible.role: Accessible.List
                    Accessible.name: "文件夹内容"
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    model: FolderListModel {
                        id: folderModel
                        folder: panel.folder
                        nameFilters: panel.nameFilters
                        showDirsFirst: true
                        showDotAndDotDot: false
                        showHidden: false
                        sortCaseSensitive: false
                    }
                    function activate(index) {
                        if (index < 0 || index >= count)
                            return
                        if (folderModel.isFolder(index))
                            panel.openFolder(folderModel.get(index, "fileUrl"))
                        else
                            nameField.text = folderModel.get(index, "fileName")
                    }
                    Keys.onReturnPressed: activate(currentIndex)
                    Keys.onEnterPressed: activate(currentIndex)
                    Keys.onSpacePressed: activate(currentIndex)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Backspace) {
                            upButton.clicked()
                            event.accepted = true
                        }
                    }

                    delegate: Rectangle {
                        id: entry
                        required property int index
                        required property string fileName
                        required property url fileUrl
                        required property bool fileIsDir
                        readonly property bool current: ListView.isCurrentItem
                        width: entries.width
                        height: 26
                        radius: Theme.smallRadius
                        color: current && entries.activeFocus ? Theme.accentTint(0.16) : "transparent"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: (entry.fileIsDir ? "文件夹 " : "") + entry.fileName
                        Accessible.selected: entry.current
                        Accessible.onPressAction: entries.activate(entry.index)
                        ReadText {
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideMiddle
                            text: entry.fileIsDir ? entry.fileName + "/" : entry.fileName
                            Accessible.ignored: true
                            font.pointSize: Theme.pt(11.5)
                            color: entry.fileIsDir ? Theme.primary : Theme.secondary
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                entries.currentIndex = entry.index
                                entries.activate(entry.index)
                            }
                        }
                    }
                }
            }

            ImportField {
                id: nameField
                objectName: "saveName"
                anchors.bottom: buttons.top
                anchors.bottomMargin: 12
                x: Theme.hPad
                width: parent.width - 2 * Theme.hPad
                label: "文件名"
                onAccepted: panel.save()
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: Theme.hPad
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                spacing: 10
                SheetButton {
                    objectName: "saveCancel"
                    text: "取消"
                    onClicked: panel.close()
                }
                SheetButton {
                    objectName: "saveAccept"
                    text: "保存"
                    prominent: true
                    enabled: panel.session.canSave(panel.folder, nameField.text)
                    onClicked: panel.save()
                }
            }
        }
    }

    AlertDialog {
        id: replaceAlert
        objectName: "replaceAlert"
        property url target
        parent: panel.parent
        title: "替换已有的文件？"
        message: "“" + nameField.text.trim() + "”已存在。替换后，其中原有的内容将丢失。"
        onOpened: keepButton.forceActiveFocus()
        onClosed: if (panel.opened) nameField.field.forceActiveFocus()

        SheetButton {
            id: keepButton
            objectName: "replaceCancel"
            Layout.fillWidth: true
            text: "取消"
            onClicked: replaceAlert.close()
        }
        SheetButton {
            objectName: "replaceConfirm"
            Layout.fillWidth: true
            text: "替换"
            destructive: true
            onClicked: {
                const target = replaceAlert.target
                replaceAlert.close()
                panel.finish(target)
            }
        }
    }
}
