import QtQuick
import Keldrin

// What a backup file holds, before anything is added: the accounts that come in, and every entry
// that cannot with its reason.
Column {
    id: preview
    required property BackupImport backup
    // The file chooser is open.
    property bool choosing: false
    signal importRequested()
    signal chooseRequested()
    spacing: 8

    ReadText {
        objectName: "backupFound"
        alert: true
        readonly property int present: preview.backup.names.length - preview.backup.newCount
        text: "找到 " + preview.backup.names.length + " 个账号" + (present > 0 ? "，" + present + " 个已存在" : "")
        font.pointSize: Theme.pt(12)
        font.weight: Font.DemiBold
        color: Theme.primary
    }
    BackupList {
        objectName: "backupNames"
        width: parent.width
        visible: preview.backup.names.length > 0
        lines: preview.backup.names
        notes: preview.backup.notes
        textColor: Theme.primary
    }
    ReadText {
        objectName: "backupSkippedTitle"
        visible: preview.backup.skipped.length > 0
        text: preview.backup.skipped.length + " 个无法导入"
        font.pointSize: Theme.pt(12)
        font.weight: Font.DemiBold
        color: Theme.primary
    }
    BackupList {
        objectName: "backupSkipped"
        width: parent.width
        visible: preview.backup.skipped.length > 0
        lines: preview.backup.skipped
        textColor: Theme.secondary
    }
    Row {
        spacing: 10
        SheetButton {
            objectName: "importBackup"
            visible: preview.backup.newCount > 0
            text: "导入 " + preview.backup.newCount + " 个账号"
            prominent: true
            onClicked: preview.importRequested()
        }
        SheetButton {
            objectName: "otherBackup"
            text: "选择其他文件…"
            enabled: !preview.choosing
            onClicked: preview.chooseRequested()
        }
    }
}
