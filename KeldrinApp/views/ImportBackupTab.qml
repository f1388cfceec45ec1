import QtQuick
import Keldrin

// Another authenticator's backup file: chosen or dropped, unlocked with its password, and shown
// in full before anything is added.
Column {
    id: tab
    required property ImportSession session
    readonly property BackupImport backup: session.backup
    readonly property int stage: backup.stage
    readonly property bool locked: stage === BackupImport.NeedsPassword || stage === BackupImport.Decrypting
    readonly property bool showing: stage === BackupImport.Preview
    spacing: 10
    readonly property real restingHeight: implicitHeight + 16

    // Return in the sheet: the step this tab is at.
    function defaultAction() {
        if (stage === BackupImport.NeedsPassword)
            unlock()
        else if (showing && backup.newCount > 0)
            session.importBackup()
    }
    function unlock() {
        backup.unlock(password.text)
        password.text = ""
    }

    onStageChanged: if (stage === BackupImport.NeedsPassword && visible) password.field.forceActiveFocus()

    Connections {
        target: tab.backup
        function onPasswordRejected() {
            password.text = ""
            password.field.forceActiveFocus()
        }
    }

    // Choose or drop a file.
    BackupDropZone {
        visible: !tab.locked && !tab.showing
        width: parent.width
        reading: tab.stage === BackupImport.Reading
        choosing: chooser.open
        formatsText: tab.backup.formatsText
        onChooseRequested: chooser.choose()
    }

    // Which file, in which app's format.
    ReadText {
        objectName: "backupFile"
        visible: tab.locked || tab.showing
        width: parent.width
        elide: Text.ElideMiddle
        text: tab.backup.formatName + " 备份 · " + tab.backup.fileName
        font.pointSize: Theme.pt(11)
        color: Theme.secondary
    }

    // An encrypted file asks for its password.
    Column {
        visible: tab.locked
        width: parent.width
        spacing: 10
        ImportField {
            id: password
            objectName: "backupPassword"
            width: parent.width
            label: "备份密码"
            placeholder: "此备份已加密，请输入密码"
            echoMode: TextInput.Password
            sensitive: true
            enabled: tab.stage === BackupImport.NeedsPassword
            onAccepted: tab.unlock()
        }
        Row {
            spacing: 10
            SheetButton {
                objectName: "unlockBackup"
                text: "解锁"
                prominent: true
                visible: tab.stage === BackupImport.NeedsPassword
                enabled: password.text.length > 0
                onClicked: tab.unlock()
            }
            // A file that will not open with any password is not a dead end.
            SheetButton {
                objectName: "otherSealedBackup"
                text: "选择其他文件…"
                visible: tab.stage === BackupImport.NeedsPassword
                enabled: !chooser.open
                onClicked: chooser.choose()
            }
            Row {
                visible: tab.stage === BackupImport.Decrypting
                spacing: 8
                height: 28
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.secondary
                    running: parent.visible
                }
                ReadText {
                    objectName: "decrypting"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "正在解密…"
                    font.pointSize: Theme.pt(11)
                    color: Theme.secondary
                }
            }
        }
    }

    // What the file holds, before anything is added.
    BackupPreview {
        visible: tab.showing
        width: parent.width
        backup: tab.backup
        choosing: chooser.open
        onImportRequested: tab.session.importBackup()
        onChooseRequested: chooser.choose()
    }

    FilePicker {
        id: chooser
        objectName: "backupChooser"
        dialogName: "backupFallbackDialog"
        kind: FileChooser.Backup
        folder: tab.session.startFolder
        onChosen: (files) => { if (files.length > 0) tab.backup.open(files[0]) }
        onUnavailable: tab.session.chooserFailed()
    }
}
