import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// Lines marked `qmllint disable type` call Qt.callLater, which Qt 6.4's qmllint takes for a
// property that may not be a method.

// The accounts in display order. A card dragged by the pointer lifts out of the list, the rows in
// between step aside, and the drop moves the account. For the keyboard the list is one Tab stop:
// the arrows, Home, End and the page keys move between rows, Ctrl+Shift+Up and Down move the row.
Item {
    readonly property alias count: list.count
    readonly property alias focusIndex: list.focusIndex
    function focusRow(index) { list.focusRow(index) }

    ListView {
        id: list
        objectName: "accountList"
        anchors.fill: parent
        topMargin: 6 + 2.5
        bottomMargin: 2.5
        spacing: 5
        clip: true
        visible: count > 0
        boundsBehavior: Flickable.StopAtBounds
        model: AppState.filteredAccounts
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; Accessible.ignored: !enabled }

        Accessible.role: Accessible.List
        Accessible.name: "账号"
        Accessible.ignored: !enabled
        activeFocusOnTab: count > 0
        keyNavigationEnabled: false
        // The row the keyboard is on, kept when the focus leaves the list.
        property int focusIndex: 0
        onCountChanged: {
            focusIndex = Math.max(0, Math.min(focusIndex, count - 1))
            Qt.callLater(list.sortRows)  // qmllint disable type
        }
        // Tab lands on the list itself: the keyboard goes on to its row.
        onActiveFocusChanged: if (activeFocus && Window.activeFocusItem === list) focusRow(focusIndex)

        function focusRow(index) {
            if (count === 0)
                return
            index = Math.max(0, Math.min(index, count - 1))
            focusIndex = index
            positionViewAtIndex(index, ListView.Contain)
            // A list that has just got its first rows may not have made them yet.
            if (!itemAtIndex(index))
                forceLayout()
            const row = itemAtIndex(index)
            if (row)
                row.takeFocus()  // qmllint disable type
        }
        // How many rows one page key skips: those that fit in the view.
        function pageRows() {
            const row = itemAtIndex(focusIndex)
            return row ? Math.max(1, Math.floor(height / (row.height + spacing)) - 1) : 1
        }
        function moveFocused(by) {
            const to = focusIndex + by
            if (AppState.searchQuery !== "" || to < 0 || to >= count)
                return
            AppState.moveRow(focusIndex, to)
            focusRow(to)
            ScreenReader.say("已移到第 " + (to + 1) + " 个，共 " + count + " 个")
        }
        // The rows' items in list order, so that screen readers and Tab meet them in the order shown
        // however they were made or moved.
        function sortRows() {
            const rows = []
            for (let i = 0; i < count; ++i) {
                const row = itemAtIndex(i)
                if (row)
                    rows.push(row)
            }
            ScreenReader.keepInOrder(rows)
        }
        Keys.onPressed: event => {
            const moving = (event.modifiers & Qt.ControlModifier) && (event.modifiers & Qt.ShiftModifier)
            switch (event.key) {
            case Qt.Key_Up:
                if (moving) moveFocused(-1); else focusRow(focusIndex - 1)
                break
            case Qt.Key_Down:
                if (moving) moveFocused(1); else focusRow(focusIndex + 1)
                break
            case Qt.Key_Home:
                focusRow(0)
                break
            case Qt.Key_End:
                focusRow(count - 1)
                break
            case Qt.Key_PageUp:
                focusRow(focusIndex - pageRows())
                break
            case Qt.Key_PageDown:
                focusRow(focusIndex + pageRows())
                break
            default:
                return
            }
            event.accepted = true
        }
        // New accounts are appended below the fold: the first of them comes into view, and the
        // keyboard, on its way back to the list, lands on it.
        Connections {
            target: AppState
            function onAccountsAdded(firstRow) {
                list.focusIndex = firstRow
                list.positionViewAtIndex(firstRow, ListView.Contain)
            }
        }
        // Rows off screen would keep repainting their rings for nothing; a drag keeps them.
        cacheBuffer: drag.keepRows ? 2400 : 0
        // Where a dragged card would drop, -1 while none is dragged.
        readonly property int dragTo: drag.to

        // Qt 6.4's qmllint does not see this file's ids from inside a delegate, nor a row's own
        // functions through the list.
        // qmllint disable unqualified type
        delegate: AccountRow {
            id: accountRow
            x: Theme.hPad
            width: list.width - 2 * Theme.hPad
            rowCount: list.count
            animateShift: drag.from >= 0
            shift: drag.shiftOf(index)
            onIndexChanged: Qt.callLater(list.sortRows)
            onFocused: {
                list.focusIndex = index
                list.positionViewAtIndex(index, ListView.Contain)
            }
            onDragStarted: grab => drag.start(accountRow, grab)
            onDragMoved: windowY => drag.move(windowY)
            onDragEnded: drag.end()
        }
        // qmllint enable unqualified type
    }

    // Above the list: the lifted copy of a dragged card, clipped to the list's area.
    CardDrag {
        id: drag
        anchors.fill: list
        z: 2
        list: list
    }
}
