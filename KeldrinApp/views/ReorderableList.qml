import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// qmllint disable unqualified
// (Qt 6.4's qmllint does not see this file's ids from inside its delegates and components.)
// qmllint disable type
// (Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.)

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
            Qt.callLater(list.sortRows)
        }
        // Tab lands on the list itself: the keyboard goes on to its row.
        onActiveFocusChanged: if (activeFocus && Window.activeFocusItem === list) focusRow(focusIndex)

        function focusRow(index) {
            if (count === 0)
                return
            index = Math.max(0, Math.min(index, count - 1))
            focusIndex = index
            positionViewAtIndex(index, ListView.Contain)
            const row = itemAtIndex(index)
            if (row)
                row.takeFocus()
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
        // The row being dragged, the place it would drop to, and how far the rows in
        // between step aside to show that place.
        property int dragFrom: -1
        property int dragTo: -1
        property real dragShift: 0
        property real dragGrab: 0       // where the pointer holds the card
        property real edgeSpeed: 0      // pixels per step while the pointer rests near an edge
        property var lifted: null       // the copy of the card that follows the pointer
        // Rows off screen would keep repainting their rings for nothing, so none are kept;
        // during a drag, rows scrolled away are, so the dragged one stays.
        property bool keepRows: false
        cacheBuffer: keepRows ? 2400 : 0

        function dropIndex() {
            const point = lifted.mapToItem(list.contentItem, 0, lifted.height / 2)
            const to = list.indexAt(list.width / 2, point.y)
            if (to >= 0)
                return to
            // Between two cards the row keeps its last place; past the ends it goes there.
            if (point.y < 0)
                return 0
            if (point.y >= list.contentHeight)
                return list.count - 1
            return list.dragTo
        }
        function startDrag(row, grab) {
            dragShift = row.height + spacing
            dragGrab = grab
            const at = row.mapToItem(dragLayer, 0, 0)
            lifted = liftedCard.createObject(dragLayer, { source: row, x: at.x, y: at.y, width: row.width })
            dragTo = row.index
            dragFrom = row.index
            keepRows = true
        }
        function moveDrag(windowY) {
            if (!lifted)
                return
            const y = dragLayer.mapFromItem(null, 0, windowY).y - dragGrab
            lifted.y = Math.max(-lifted.height / 2, Math.min(dragLayer.height - lifted.height / 2, y))
            const centre = lifted.y + lifted.height / 2
            const zone = 40
            edgeSpeed = centre < zone ? -Math.ceil((zone - centre) / 5)
                      : centre > dragLayer.height - zone ? Math.ceil((centre - dragLayer.height + zone) / 5) : 0
            dragTo = dropIndex()
        }
        function endDrag() {
            const from = dragFrom, to = dragTo
            // The rows that stepped aside are already where the move puts them.
            dragFrom = -1
            dragTo = -1
            edgeSpeed = 0
            if (lifted) {
                lifted.destroy()
                lifted = null
            }
            if (from >= 0 && to !== from)
                AppState.moveRow(from, to)
            // Only once the list has laid the move out: rows released before lose its place.
            Qt.callLater(() => list.keepRows = false)
        }

        // Holding a card near the top or bottom edge scrolls the list under it.
        Timer {
            interval: 16
            repeat: true
            running: list.dragFrom >= 0 && list.edgeSpeed !== 0
            onTriggered: {
                const top = list.originY - list.topMargin
                const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
                list.contentY = Math.max(top, Math.min(bottom, list.contentY + list.edgeSpeed))
                list.dragTo = list.dropIndex()
            }
        }

        delegate: AccountRow {
            id: accountRow
            x: Theme.hPad
            width: list.width - 2 * Theme.hPad
            animateShift: list.dragFrom >= 0
            shift: {
                const from = list.dragFrom, to = list.dragTo
                if (from < 0 || index === from)
                    return 0
                if (from < to && index > from && index <= to)
                    return -list.dragShift
                if (from > to && index >= to && index < from)
                    return list.dragShift
                return 0
            }
            onIndexChanged: Qt.callLater(list.sortRows)
            onFocused: {
                list.focusIndex = index
                list.positionViewAtIndex(index, ListView.Contain)
            }
            onDragStarted: grab => list.startDrag(accountRow, grab)
            onDragMoved: windowY => list.moveDrag(windowY)
            onDragEnded: list.endDrag()
        }
    }

    // Above the list: the lifted copy of a dragged card, clipped to the list's area.
    Item {
        id: dragLayer
        anchors.fill: list
        clip: true
        z: 2
    }
    Component {
        id: liftedCard
        AccountRow {
            property AccountRow source
            index: source.index
            model: source.model
            objectName: "liftedCard"
            enabled: false
            hovering: true
            lifted: true
        }
    }
}
