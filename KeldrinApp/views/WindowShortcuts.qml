import QtQuick
import Keldrin

// The window's keyboard shortcuts, whatever has the focus: they act on the view that holds them.
Item {
    id: shortcuts
    required property Item searchField
    // The keyboard asks for the window's menu; the view opens it under its command bar.
    signal menuRequested()
    // A layer over the window has the keys: search waits.
    property bool layerUp: false

    Shortcut {
        sequence: "Ctrl+N"
        enabled: !AppState.locked
        onActivated: ImportLauncher.open(ImportTab.Scan)
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: !AppState.locked && !AppState.isImporting && !AppState.isExporting && !AppState.isConfiguringBackup
        onActivated: AppState.requestExport()
    }
    Shortcut {
        objectName: "autoBackupShortcut"
        sequence: "Ctrl+B"
        enabled: !AppState.locked && !AppState.isImporting && !AppState.isExporting && !AppState.isConfiguringBackup
        onActivated: AppState.isConfiguringBackup = true
    }
    // Locking must work over every sheet, alert and prompt: a modal layer blocks window
    // shortcuts, so these two reach past it.
    Shortcut {
        objectName: "lockShortcut"
        sequence: "Ctrl+Shift+L"
        context: Qt.ApplicationShortcut
        enabled: !AppState.locked
        onActivated: AppState.lock()
    }
    // The keyboard's way to the same menu as the right button.
    Shortcut {
        objectName: "menuShortcut"
        sequences: ["Shift+F10", "Menu"]
        context: Qt.ApplicationShortcut
        onActivated: shortcuts.menuRequested()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: !shortcuts.layerUp
        onActivated: shortcuts.searchField.forceActiveFocus()
    }
    // Desktop habit: Ctrl+W closes the window, Ctrl+Q quits.
    Shortcut {
        objectName: "closeShortcut"
        sequence: "Ctrl+W"
        onActivated: shortcuts.Window.window.close()
    }
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }
}
