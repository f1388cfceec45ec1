import QtQuick
import Keldrin

// Lines marked `qmllint disable type` call Qt.callLater, which Qt 6.4's qmllint takes for a
// property that may not be a method, or read Qt.application's state, which it does not know.

// The window's one view: its body, and the layers over it (lock screen, sheets, alerts).
Rectangle {
    id: root
    color: Theme.canvas
    property bool pinned: false
    // What lies behind the layers, once made (see `bodyWanted`).
    readonly property var body: background.item
    readonly property Item searchField: body ? body.searchField : null
    readonly property var list: body ? body.list : null
    // The lock screen, the sheet or an alert is up: what lies behind takes no focus and is not
    // exposed to screen readers.
    readonly property bool layerUp: AppState.locked || AppState.isImporting || AppState.isConfiguringBackup
                                    || (root.deleteDialog !== null && root.deleteDialog.visible)
                                    || (root.errorDialog !== null && root.errorDialog.visible)

    // Where the keyboard starts when the window opens up: the first row, else the search field.
    function focusStart() {
        if (!root.list)
            return
        if (root.list.count > 0)
            root.list.focusRow(0)
        else
            root.searchField.forceActiveFocus()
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
            if (!AppState.locked) {
                root.bodyWanted = true
                Qt.callLater(root.focusStart)  // qmllint disable type
            }
        }
    }

    Binding {
        target: RingClock
        property: "active"
        value: !AppState.locked && AppState.accountCount > 0 && root.visible
               && Qt.application.state === Qt.ApplicationActive  // qmllint disable type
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
                root.commandMenu().popup(mouse.x, mouse.y)
        }
    }

    WindowShortcuts {
        searchField: root.searchField
        layerUp: root.layerUp
        onMenuRequested: root.commandMenu().popup(Theme.hPad, root.body ? root.body.barHeight : 0)
    }

    // The command menu and the two alerts are made the first time they are wanted, then kept:
    // none of them is needed to draw the list, and their files are not even read before.
    property var madeMenu: null
    function commandMenu() {
        if (!root.madeMenu)
            root.madeMenu = Qt.createComponent("CommandMenu.qml").createObject(root)
        return root.madeMenu
    }
    property var deleteDialog: null
    property var errorDialog: null
    function makeWantedAlerts() {
        if (AppState.hasDeleteCandidate && !root.deleteDialog && root.list) {
            root.deleteDialog = Qt.createComponent("DeleteAlert.qml").createObject(root, { list: root.list })
            root.deleteDialog.closed.connect(root.deleteAlertClosed)
        }
        if (AppState.errorMessage !== "" && !root.errorDialog) {
            root.errorDialog = Qt.createComponent("ErrorAlert.qml").createObject(root)
            root.errorDialog.closed.connect(root.errorAlertClosed)
        }
    }
    Connections {
        target: AppState
        function onHasDeleteCandidateChanged() { root.makeWantedAlerts() }
        function onErrorMessageChanged() { root.makeWantedAlerts() }
    }
    // Back to the row asked about, or to its neighbour once it is gone.
    function deleteAlertClosed() {
        if (!root)
            return
        Qt.callLater(() => {  // qmllint disable type
            if (root.list && root.list.count > 0)
                root.list.focusRow(Math.min(root.deleteDialog.row, root.list.count - 1))
            else if (root.deleteDialog.deleted)
                root.focusStart()
        })
    }
    function errorAlertClosed() {
        // The window is going away: the alert closes with it, and there is nothing to give back.
        if (!root)
            return
        if (!AppState.isImporting && !(root.deleteDialog && root.deleteDialog.visible) && !AppState.locked)
            Qt.callLater(root.giveFocusBack)  // qmllint disable type
    }

    // The window opens locked: what lies behind the lock screen is made just after the lock screen
    // is first drawn, or at once when the window opens unlocked, and then kept.
    property bool bodyWanted: false
    Component.onCompleted: {
        if (!AppState.locked)
            root.bodyWanted = true
        root.makeWantedAlerts()
    }
    FirstFrame {
        window: root.Window.window
        onShown: root.bodyWanted = true
    }
    Loader {
        id: background
        objectName: "background"
        anchors.fill: parent
        active: root.bodyWanted
        source: "WindowBody.qml"
        onLoaded: root.makeWantedAlerts()
        enabled: !root.layerUp
        // Under the opaque lock screen there is nothing to see or reach.
        visible: !AppState.locked || lockLayer.opacity < 1
    }
    Binding {
        target: root.body
        property: "pinned"
        value: root.pinned
        when: root.body !== null
    }
    Connections {
        target: root.body
        ignoreUnknownSignals: true
        function onPinToggled() { root.togglePin() }
    }

    LockLayer {
        id: lockLayer
        anchors.fill: parent
        z: 10
    }

    ImportLayer {
        parent: root
        width: root.width
        height: root.height
        // The first accounts of an empty list: the keyboard goes to the first of them.
        onClosed: Qt.callLater(() => {  // qmllint disable type
            const added = root.firstAdded
            root.firstAdded = -1
            // A failure's alert over the window keeps the keyboard, and gives it back as it closes.
            if (root.errorDialog && root.errorDialog.visible)
                return
            if (added === 0 && root.list && root.list.count > 0)
                root.list.focusRow(0)
            else
                root.giveFocusBack()
        })
    }
    property int firstAdded: -1
    Connections {
        target: AppState
        function onAccountsAdded(firstRow) { root.firstAdded = firstRow }
    }

    AutoBackupLayer {
        objectName: "autoBackupLayer"
        anchors.fill: parent
        z: 15
    }

    ExportLayer {
        objectName: "exportLayer"
        anchors.fill: parent
        z: 20
    }
}
