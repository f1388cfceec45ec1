import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Keldrin

// Lines marked `qmllint disable type` reach the loaded dialog, whose type is known only at run
// time.

// The automatic backups' settings: on or off, the folder, the password, how many to keep, and a
// backup now. Storing them asks the owner again when the backups go on or take a new password.
FocusScope {
    id: sheet
    objectName: "autoBackupSheetRoot"
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "自动备份"
    readonly property AutoBackup backups: AppState.autoBackup
    // Also the edited settings' business: named first, so the binding follows them.
    readonly property string problem: [session.enabled, session.folder, session.passwordNeeded]
                                      && session.problem(password.text, repeat.text)

    function close() { AppState.isConfiguringBackup = false }

    AutoBackupSession {
        id: session
        state: AppState
        onFallbackNeeded: folderDialog.show()
        onSaved: {
            password.clear()
            repeat.clear()
        }
    }

    // Qt's folder dialog where the desktop offers none, made only when needed.
    Loader {
        id: folderDialog
        active: false
        function show() {
            setSource("FallbackFolderDialog.qml", { currentFolder: session.folderUrl() })
            active = true
            if (status === Loader.Ready)
                item.open()  // qmllint disable type
        }
        Connections {
            target: folderDialog.item
            function onAccepted() {
                session.setFolderUrl(folderDialog.item.selectedFolder)  // qmllint disable type
                chooseFolder.forceActiveFocus()
            }
            // The dialog gives the keyboard back to nothing: it goes back to where it was.
            function onRejected() { chooseFolder.forceActiveFocus() }
        }
    }

    SheetScrim { anchors.fill: parent }

    // Qt 6.4's qmllint does not know StandardKey.
    Shortcut {
        sequences: [StandardKey.Cancel]  // qmllint disable unqualified
        onActivated: sheet.close()
    }

    Rectangle {
        id: panel
        objectName: "autoBackupPanel"
        width: Math.min(400, parent.width - 16)
        height: Math.min(parent.height - 16, stack.implicitHeight)
        anchors.centerIn: parent
        radius: Theme.cardRadius
        color: Theme.canvas
        border.width: 0.6
        border.color: Theme.hairline
        clip: true

        Flickable {
            anchors.fill: parent
            contentHeight: stack.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: stack.implicitHeight > panel.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            Column {
                id: stack
                width: panel.width
                spacing: 0

                SheetHeader {
                    width: parent.width
                    title: "自动备份"
                    closeName: "autoBackupClose"
                    onCloseRequested: sheet.close()
                }
                Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
                Item { width: 1; height: 12 }

                Column {
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    spacing: 10

                    ReadText {
                        width: parent.width
                        text: "每次改动后，把所有账号加密备份到所选文件夹，并读回核对。Aegis 等应用也能打开这些备份。"
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: Theme.secondary
                    }

                    SheetSwitch {
                        id: enabledSwitch
                        objectName: "autoBackupEnabled"
                        width: parent.width
                        text: "自动备份"
                        checked: session.enabled
                        onToggled: session.enabled = checked
                        focus: true
                    }

                    // The folder.
                    RowLayout {
                        width: parent.width
                        spacing: 8
                        enabled: session.enabled
                        Column {
                            Layout.fillWidth: true
                            ReadText {
                                text: "备份文件夹"
                                font.pointSize: Theme.pt(11)
                                color: enabled ? Theme.secondary : Theme.disabledText
                            }
                            ReadText {
                                objectName: "autoBackupFolder"
                                width: parent.width
                                text: session.shownFolder
                                elide: Text.ElideMiddle
                                font.pointSize: Theme.pt(12)
                                color: enabled ? Theme.primary : Theme.disabledText
                            }
                        }
                        SheetButton {
                            id: chooseFolder
                            objectName: "chooseBackupFolder"
                            text: "选择…"
                            Accessible.name: "选择备份文件夹"
                            onClicked: session.chooseFolder(sheet.Window.window)
                        }
                    }

                    PasswordField {
                        id: password
                        objectName: "autoBackupPassword"
                        width: parent.width
                        enabled: session.enabled
                        placeholderText: session.passwordNeeded ? session.passwordHint
                                                                : "新的备份密码（留空则不变）"
                    }
                    PasswordField {
                        id: repeat
                        objectName: "autoBackupPasswordRepeat"
                        width: parent.width
                        enabled: session.enabled
                        placeholderText: "再次输入密码"
                        onAccepted: if (saveButton.enabled) saveButton.clicked()
                    }
                    ReadText {
                        objectName: "autoBackupProblem"
                        alert: true
                        width: parent.width
                        // Once there is something to judge, as on the export's password page.
                        text: sheet.problem === session.mismatchText
                              ? (repeat.text.length > 0 ? sheet.problem : "")
                              : (password.text.length > 0 || sheet.problem === session.noFolderText
                                 ? sheet.problem : "")
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: sheet.problem === session.mismatchText ? Theme.redText : Theme.secondary
                    }

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        enabled: session.enabled
                        ReadText {
                            Layout.fillWidth: true
                            text: "保留最近的备份数"
                            font.pointSize: Theme.pt(12)
                            color: enabled ? Theme.primary : Theme.disabledText
                        }
                        SheetSpinBox {
                            objectName: "autoBackupKeep"
                            from: session.minKeep
                            to: session.maxKeep
                            value: session.keep
                            Accessible.name: "保留最近的备份数"
                            onValueModified: session.keep = value
                        }
                    }

                    // What the backups did last.
                    ReadText {
                        objectName: "autoBackupStatus"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: sheet.backups.running ? "正在备份…"
                              : sheet.backups.failing ? sheet.backups.bannerText
                              : AppState.backupReminder
                        font.pointSize: Theme.pt(11)
                        color: sheet.backups.failing && !sheet.backups.running ? Theme.redText : Theme.secondary
                    }

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        SheetButton {
                            objectName: "backUpNow"
                            text: "立即备份"
                            busy: sheet.backups.running
                            enabled: sheet.backups.enabled && !sheet.backups.running && !session.working
                            onClicked: sheet.backups.backUpNow()
                        }
                        Item { Layout.fillWidth: true }
                        SheetButton {
                            id: saveButton
                            objectName: "saveAutoBackup"
                            text: "保存"
                            prominent: true
                            busy: session.working
                            enabled: sheet.problem === "" && !session.working
                            onClicked: session.apply(password.text, repeat.text)
                        }
                    }
                    Item { width: 1; height: 4 }
                }

                ImportBanner {
                    objectName: "autoBackupBanner"
                    width: parent.width
                    visible: session.errorText !== "" || session.statusText !== ""
                    isError: session.errorText !== ""
                    text: isError ? session.errorText : session.statusText
                }
            }
        }
    }
}
