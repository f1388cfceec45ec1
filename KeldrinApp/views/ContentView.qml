import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Keldrin

// qmllint disable type
// (Qt 6.4's qmllint knows Qt.application only as the core application, without its state.)

// The window's one view: command bar, content, footer, and the lock overlay over all of it.
Rectangle {
    id: root
    color: Theme.canvas
    property bool pinned: false
    readonly property alias searchField: commandBar.searchField
    // The lock screen, the sheet or an alert is up: what lies behind takes no focus and is not
    // exposed to screen readers.
    readonly property bool layerUp: AppState.locked || AppState.isImporting
                                    || deleteDialog.visible || errorDialog.visible

    // Where the keyboard starts when the window opens up: the first row, else the search field.
    function focusStart() {
        if (list.count > 0)
            list.focusRow(0)
        else
            commandBar.searchField.forceActiveFocus()
    }
    // The last item behind the layers that had the keyboard: it gets it back when they close.
    property Item lastFocus: null
    function giveFocusBack() {
        if (lastFocus && lastFocus.visible)
            lastFocus.forceActiveFocus()
        else if (!AppState.locked)
            focusStart()
    }
    Connections {
        target: root.Window
        function onActiveFocusItemChanged() {
            for (let p = root.Window.activeFocusItem; p; p = p.parent) {
                if (p === background) {
                    root.lastFocus = root.Window.activeFocusItem
                    return
                }
            }
        }
    }
    Connections {
        target: AppState
        function onLockedChanged() {
            if (!AppState.locked)
                Qt.callLater(root.focusStart)
        }
    }

    Binding {
        target: RingClock
        property: "active"
        value: !AppState.locked && AppState.accountCount > 0 && root.visible
               && Qt.application.state === Qt.ApplicationActive
    }

    function togglePin() {
        pinned = !pinned
        Desktop.setPinned(root.Window.window, pinned)
    }

    // Dragging the background moves the window; the right button opens the command menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton)
                Desktop.startMove(root.Window.window)
            else
                commandMenu.popup(mouse.x, mouse.y)
        }
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: !AppState.locked
        onActivated: ImportLauncher.open(ImportTab.Scan)
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: !AppState.locked && !AppState.isImporting && !AppState.isExporting
        onActivated: AppState.requestExport()
    }
    Shortcut {
        sequence: "Ctrl+Shift+L"
        enabled: !AppState.locked
        onActivated: AppState.lock()
    }
    // The keyboard's way to the same menu as the right button.
    Shortcut {
        objectName: "menuShortcut"
        sequences: ["Shift+F10", "Menu"]
        enabled: !AppState.isImporting
        onActivated: commandMenu.popup(Theme.hPad, commandBar.height)
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: !root.layerUp
        onActivated: commandBar.searchField.forceActiveFocus()
    }
    // Desktop habit: Ctrl+W closes the window, Ctrl+Q quits.
    Shortcut {
        objectName: "closeShortcut"
        sequence: "Ctrl+W"
        onActivated: root.Window.window.close()
    }
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }

    AppMenu {
        id: commandMenu
        objectName: "commandMenu"
        AppMenuItem {
            objectName: "addItem"
            text: "添加账号…"
            keys: "Ctrl+N"
            enabled: !AppState.locked
            onTriggered: ImportLauncher.open(ImportTab.Scan)
        }
        AppMenuItem {
            objectName: "exportItem"
            text: "导出账号…"
            keys: "Ctrl+E"
            enabled: !AppState.locked
            onTriggered: AppState.requestExport()
        }
        AppMenuItem {
            objectName: "lockItem"
            text: "锁定"
            keys: "Ctrl+Shift+L"
            enabled: !AppState.locked
            onTriggered: AppState.lock()
        }
    }

    Column {
        id: background
        objectName: "background"
        anchors.fill: parent
        enabled: !root.layerUp
        // Under the opaque lock screen there is nothing to see or reach.
        visible: !AppState.locked || lockLayer.opacity < 1

        CommandBar {
            id: commandBar
            width: parent.width
            pinned: root.pinned
            onPinToggled: root.togglePin()
            onSearchLeft: {
                if (list.count > 0)
                    list.focusRow(list.focusIndex)
                else
                    commandBar.searchField.nextItemInFocusChain(true).forceActiveFocus()
            }
        }

        Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }

        // Content: the empty state, the no-results notice, or the list.
        Item {
            id: content
            width: parent.width
            height: parent.height - commandBar.height - 0.6 - (footer.visible ? footer.height : 0)

            EmptyStateView {
                objectName: "emptyState"
                anchors.fill: parent
                visible: AppState.accountCount === 0
            }

            Column {
                objectName: "noResults"
                anchors.centerIn: parent
                width: parent.width
                spacing: 7
                visible: AppState.accountCount > 0 && list.count === 0
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "magnifyingglass"
                    size: 20
                    color: Theme.quaternary
                }
                ReadText {
                    objectName: "noResultsText"
                    width: parent.width - 2 * Theme.hPad
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "没有匹配 “" + AppState.searchQuery + "” 的账号"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(11.5)
                    color: Theme.secondary
                }
            }

            ReorderableList {
                id: list
                objectName: "rows"
                anchors.fill: parent
            }
        }

        StatusFooter {
            id: footer
            objectName: "footer"
            visible: !AppState.locked && AppState.accountCount > 0
            width: parent.width
        }
    }

    Loader {
        id: lockLayer
        objectName: "lockLayer"
        anchors.fill: parent
        z: 10
        active: AppState.locked || opacity > 0
        opacity: AppState.locked ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        sourceComponent: LockOverlay {}
    }

    // The import sheet holds the keyboard while it is up: it takes the focus from whatever had it,
    // Tab stays inside it, and closing it gives the focus back.
    Popup {
        id: importSheet
        objectName: "importSheet"
        parent: root
        // Level with Qt's own file dialog, which the sheet opens where no portal answers: the one
        // opened last shows on top.
        z: 0
        x: 0
        y: 0
        width: root.width
        height: root.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: AppState.isImporting
        background: null
        onClosed: Qt.callLater(root.giveFocusBack)
        contentItem: Loader {
            focus: true
            active: AppState.isImporting
            source: "ImportSheet.qml"
        }
    }

    ExportLayer {
        objectName: "exportLayer"
        anchors.fill: parent
        z: 20
    }

    AlertDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "删除这个账号？"
        message: "「" + AppState.deleteCandidateName + "」删除后需要重新导入才能恢复。"
        visible: AppState.hasDeleteCandidate
        // The row asked about, to come back to or to its neighbour once it is gone.
        property int row: -1
        property bool deleted: false
        onAboutToShow: {
            row = list.focusIndex
            deleted = false
        }
        // The safe answer first.
        onOpened: cancelDelete.forceActiveFocus()
        onClosed: {
            AppState.cancelDelete()
            Qt.callLater(() => {
                if (list.count > 0)
                    list.focusRow(Math.min(deleteDialog.row, list.count - 1))
                else if (deleteDialog.deleted)
                    root.focusStart()
            })
        }
        SheetButton {
            id: cancelDelete
            objectName: "cancelDelete"
            Layout.fillWidth: true
            text: "取消"
            onClicked: deleteDialog.close()
        }
        SheetButton {
            objectName: "confirmDelete"
            Layout.fillWidth: true
            text: "删除"
            destructive: true
            onClicked: {
                deleteDialog.deleted = true
                AppState.confirmDelete()
                deleteDialog.close()
            }
        }
    }

    AlertDialog {
        id: errorDialog
        objectName: "errorDialog"
        z: 30
        title: "出错了"
        message: AppState.errorMessage
        visible: AppState.errorMessage !== ""
        onOpened: dismissError.forceActiveFocus()
        onClosed: {
            AppState.errorMessage = ""
            if (!AppState.isImporting && !deleteDialog.visible && !AppState.locked)
                Qt.callLater(root.giveFocusBack)
        }
        SheetButton {
            id: dismissError
            objectName: "dismissError"
            Layout.fillWidth: true
            text: "好"
            prominent: true
            onClicked: errorDialog.close()
        }
    }
}
