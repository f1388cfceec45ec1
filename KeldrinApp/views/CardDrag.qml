import QtQuick
import Keldrin

// Lines marked `qmllint disable type` call Qt.callLater, which Qt 6.4's qmllint takes for a
// property that may not be a method.

// A card dragged to a new place in the list: the lifted copy that follows the pointer, clipped to
// the list's area; the place it would drop to; the list scrolling under it near an edge.
Item {
    id: drag
    required property ListView list
    // The row being dragged, the place it would drop to, and how far the rows in between step
    // aside to show that place.
    property int from: -1
    property int to: -1
    property real shift: 0
    property real grab: 0           // where the pointer holds the card
    property real edgeSpeed: 0      // pixels per step while the pointer rests near an edge
    property var lifted: null       // the copy of the card that follows the pointer
    // Rows off screen would keep repainting their rings for nothing, so none are kept; during a
    // drag, rows scrolled away are, so the dragged one stays.
    property bool keepRows: false
    clip: true

    // How far the row at `index` steps aside.
    function shiftOf(index) {
        if (from < 0 || index === from)
            return 0
        if (from < to && index > from && index <= to)
            return -shift
        if (from > to && index >= to && index < from)
            return shift
        return 0
    }
    function dropIndex() {
        const point = lifted.mapToItem(list.contentItem, 0, lifted.height / 2)
        const at = list.indexAt(list.width / 2, point.y)
        if (at >= 0)
            return at
        // Between two cards the row keeps its last place; past the ends it goes there.
        if (point.y < 0)
            return 0
        if (point.y >= list.contentHeight)
            return list.count - 1
        return to
    }
    function start(row, grabAt) {
        shift = row.height + list.spacing
        grab = grabAt
        const at = row.mapToItem(drag, 0, 0)
        lifted = liftedCard.createObject(drag, { source: row, x: at.x, y: at.y, width: row.width })
        to = row.index
        from = row.index
        keepRows = true
    }
    function move(windowY) {
        if (!lifted)
            return
        const y = drag.mapFromItem(null, 0, windowY).y - grab
        lifted.y = Math.max(-lifted.height / 2, Math.min(drag.height - lifted.height / 2, y))
        const centre = lifted.y + lifted.height / 2
        const zone = 40
        edgeSpeed = centre < zone ? -Math.ceil((zone - centre) / 5)
                  : centre > drag.height - zone ? Math.ceil((centre - drag.height + zone) / 5) : 0
        to = dropIndex()
    }
    function end() {
        const movedFrom = from, movedTo = to
        // The rows that stepped aside are already where the move puts them.
        from = -1
        to = -1
        edgeSpeed = 0
        if (lifted) {
            lifted.destroy()
            lifted = null
        }
        if (movedFrom >= 0 && movedTo !== movedFrom)
            AppState.moveRow(movedFrom, movedTo)
        // Only once the list has laid the move out: rows released before lose its place.
        Qt.callLater(() => drag.keepRows = false)  // qmllint disable type
    }

    // Holding a card near the top or bottom edge scrolls the list under it.
    Timer {
        interval: 16
        repeat: true
        running: drag.from >= 0 && drag.edgeSpeed !== 0
        onTriggered: {
            const list = drag.list
            const top = list.originY - list.topMargin
            const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
            list.contentY = Math.max(top, Math.min(bottom, list.contentY + drag.edgeSpeed))
            drag.to = drag.dropIndex()
        }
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
