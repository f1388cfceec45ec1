import QtQuick
import Keldrin

// A row of segments over a track, one of them chosen, with an optional caption above. `options`
// is the model: plain values, or objects whose `valueRole`, `textRole` and `iconRole` name each
// segment's value, text and icon. It is as wide as its widest segment needs unless given a width,
// and the chosen segment's face slides between them.
// It is one Tab stop, on the chosen segment, and the arrow keys choose. With `pageTabs` it is a
// tab bar: a tab list of page tabs, the chosen one selected, and Return chooses as Space does.
Item {
    id: choice
    property string caption
    property var options: []
    property string valueRole
    property string textRole
    property string iconRole
    property var value
    property bool pageTabs: false
    // What a screen reader calls a tab bar, which has no caption.
    property string listName
    // The sheet's tab bar is large; the form's pickers are small.
    property bool large: false
    // Segments are named this followed by their text, for finding them by name.
    property string segmentPrefix
    signal chosen(var value)

    function valueAt(i) { return valueRole !== "" ? options[i][valueRole] : options[i] }
    readonly property int position: {
        for (let i = 0; i < options.length; ++i) {
            if (valueAt(i) === value)
                return i
        }
        return -1
    }

    // Measures of the two sizes. The segments lie 2 inside the track and 2 apart.
    readonly property real trackHeight: large ? 30 : 22
    readonly property real trackRadius: large ? 8.5 : Theme.smallRadius
    readonly property real faceRadius: large ? 6.5 : 4.5
    readonly property real fontSize: large ? 11.5 : 11
    readonly property real minimumSegmentWidth: large ? 0 : 41
    readonly property real segmentWidth: (track.width - 4 - 2 * (options.length - 1)) / Math.max(1, options.length)
    // What the widest segment's icon and text take, with room either side.
    property real widestContent: 0
    function measure() {
        let widest = 0
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                widest = Math.max(widest, segment.contentWidth)
        }
        widestContent = widest
    }

    implicitWidth: Math.max(label.visible ? label.implicitWidth : 0,
                            4 + 2 * (options.length - 1)
                            + options.length * Math.max(minimumSegmentWidth, widestContent + 16))
    implicitHeight: column.implicitHeight

    // The only Tab stop is the chosen segment. Set here rather than bound: focusing a
    // segment by hand ends a binding on it.
    function updateTabStops() {
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                segment.activeFocusOnTab = valueAt(i) === value
        }
    }
    onValueChanged: updateTabStops()

    // Tab leaves the whole picker, whichever segment has the focus.
    function leave(forward) {
        const edge = segments.itemAt(forward ? segments.count - 1 : 0)
        edge.nextItemInFocusChain(forward).forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    function step(by) {
        const at = position
        const to = Math.max(0, Math.min(options.length - 1, at + by))
        if (to === at)
            return
        chosen(valueAt(to))
        segments.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
    }

    Column {
        id: column
        width: parent.width
        spacing: 4

        ReadText {
            id: label
            visible: choice.caption !== ""
            text: choice.caption
            font.pointSize: Theme.pt(10.5)
            color: Theme.secondary
        }
        Rectangle {
            id: track
            objectName: "segments"
            width: parent.width
            height: choice.trackHeight
            radius: choice.trackRadius
            color: Theme.subtleFill
            // The radio group named by its caption, or the tab list.
            Accessible.role: choice.pageTabs ? Accessible.PageTabList : Accessible.Grouping
            Accessible.name: choice.pageTabs ? choice.listName : choice.caption

            Row {
                x: 2
                y: 2
                // Above the face.
                z: 1
                spacing: 2
                Repeater {
                    id: segments
                    model: choice.options
                    onItemAdded: {
                        choice.updateTabStops()
                        choice.measure()
                    }
                    // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
                    // qmllint disable unqualified
                    delegate: Segment {
                        required property var modelData
                        readonly property var segmentValue: choice.valueRole !== "" ? modelData[choice.valueRole] : modelData
                        title: choice.textRole !== "" ? modelData[choice.textRole] : String(modelData)
                        icon: choice.iconRole !== "" ? modelData[choice.iconRole] : ""
                        selected: segmentValue === choice.value
                        objectName: choice.segmentPrefix !== "" ? choice.segmentPrefix + title : ""
                        width: choice.segmentWidth
                        height: choice.trackHeight - 4
                        pageTabs: choice.pageTabs
                        faceRadius: choice.faceRadius
                        fontSize: choice.fontSize
                        onChosen: choice.chosen(segmentValue)
                        onStepped: by => choice.step(by)
                        onLeaving: forward => choice.leave(forward)
                        onContentWidthChanged: choice.measure()
                    }
                    // qmllint enable unqualified
                }
            }

            // The chosen segment's face; a large one stands on a faint shadow.
            Rectangle {
                visible: choice.large && choice.position >= 0
                x: 2 + choice.position * (choice.segmentWidth + 2)
                y: 2.5
                width: choice.segmentWidth
                height: choice.trackHeight - 4
                radius: choice.faceRadius
                color: Theme.withAlpha(Theme.shadow, 0.1)
                Behavior on x { NumberAnimation { duration: Theme.slideDuration; easing.type: Easing.OutQuad } }
            }
            Rectangle {
                visible: choice.position >= 0
                x: 2 + choice.position * (choice.segmentWidth + 2)
                y: 2
                width: choice.segmentWidth
                height: choice.trackHeight - 4
                radius: choice.faceRadius
                color: Theme.card
                Behavior on x { NumberAnimation { duration: Theme.slideDuration; easing.type: Easing.OutQuad } }
            }
        }
    }
}
