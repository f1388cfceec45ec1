import QtQuick
import Keldrin

// The window's command menu: the right button on the background, or Shift+F10 and the menu key.
AppMenu {
    objectName: "commandMenu"
    AppMenuItem {
        objectName: "addItem"
        text: "添加账号…"
        keys: "Ctrl+N"
        enabled: !AppState.locked && !AppState.isImporting && !AppState.isExporting && !AppState.isConfiguringBackup
        onTriggered: ImportLauncher.open(ImportTab.Scan)
    }
    AppMenuItem {
        objectName: "exportItem"
        text: "导出账号…"
        keys: "Ctrl+E"
        enabled: !AppState.locked && !AppState.isImporting && !AppState.isExporting && !AppState.isConfiguringBackup
        onTriggered: AppState.requestExport()
    }
    AppMenuItem {
        objectName: "autoBackupItem"
        text: "自动备份…"
        keys: "Ctrl+B"
        enabled: !AppState.locked && !AppState.isImporting && !AppState.isExporting && !AppState.isConfiguringBackup
        onTriggered: AppState.isConfiguringBackup = true
    }
    AppMenuItem {
        objectName: "lockItem"
        text: "锁定"
        keys: "Ctrl+Shift+L"
        enabled: !AppState.locked
        onTriggered: AppState.lock()
    }
}
