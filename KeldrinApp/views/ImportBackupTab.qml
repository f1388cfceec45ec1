import QtQuick
import QtQuick.Controls.Basic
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
        else if (showing && backup.names.length > 0)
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
    Item {
        id: zone
        objectName: "backupZone"
        visible: !tab.locked && !tab.showing
        width: parent.width
        height: zoneContent.implicitHeight + 40

        Rectangle {
            anchors.fill: parent
            radius: Theme.cardRadius
            color: Theme.withAlpha(Theme.subtleFill, Theme.subtleFill.a * 0.6)
        }
        DashedOutline {
            anchors.fill: parent
            color: Theme.hairline
            lineWidth: 1.2
            radius: Theme.cardRadius
        }
        Column {
            id: zoneContent
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.hPad
            spacing: 8
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "doc.text"
                size: 30
                color: Theme.secondary
            }
            ReadText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "拖入其他验证器的备份文件"
                font.pointSize: Theme.pt(12)
                font.weight: Font.Medium
                color: Theme.primary
            }
            ReadText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "支持 Aegis、2FAS、andOTP、FreeOTP+、Bitwarden、Ente Auth、Proton Authenticator、Authenticator Pro 的备份和 otpauth 链接列表"
                font.pointSize: Theme.pt(11)
                color: Theme.secondary
            }
            Item { width: 1; height: 2 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                visible: tab.stage === BackupImport.Reading
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.secondary
                    running: parent.visible
                }
                ReadText {
                    text: "正在读取…"
                    font.pointSize: Theme.pt(11)
                    color: Theme.secondary
                }
            }
            SheetButton {
                objectName: "chooseBackup"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: tab.stage !== BackupImport.Reading
                text: "选择备份文件…"
                small: true
                enabled: !chooser.open
                onClicked: chooser.choose()
            }
        }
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
    Column {
        visible: tab.showing
        width: parent.width
        spacing: 8
        ReadText {
            objectName: "backupFound"
            text: "找到 " + tab.backup.names.length + " 个账号"
            font.pointSize: Theme.pt(12)
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        BackupList {
            objectName: "backupNames"
            width: parent.width
            visible: tab.backup.names.length > 0
            lines: tab.backup.names
            textColor: Theme.primary
        }
        ReadText {
            objectName: "backupSkippedTitle"
            visible: tab.backup.skipped.length > 0
            text: tab.backup.skipped.length + " 个无法导入"
            font.pointSize: Theme.pt(12)
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        BackupList {
            objectName: "backupSkipped"
            width: parent.width
            visible: tab.backup.skipped.length > 0
            lines: tab.backup.skipped
            textColor: Theme.secondary
        }
        Row {
            spacing: 10
            SheetButton {
                objectName: "importBackup"
                visible: tab.backup.names.length > 0
                text: "导入 " + tab.backup.names.length + " 个账号"
                prominent: true
                onClicked: tab.session.importBackup()
            }
            SheetButton {
                objectName: "otherBackup"
                text: "选择其他文件…"
                enabled: !chooser.open
                onClicked: chooser.choose()
            }
        }
    }

    FilePicker {
        id: chooser
        objectName: "backupChooser"
        dialogName: "backupFallbackDialog"
        kind: FileChooser.Backup
        onChosen: (files) => { if (files.length > 0) tab.backup.open(files[0]) }
        onUnavailable: tab.session.chooserFailed()
    }
}
