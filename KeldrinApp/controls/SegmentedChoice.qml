import QtQuick
import Keldrin

// A row of segments over a track, one of them chosen, with an optional caption above. `options`
// is the model: plain values, or objects whose `valueRole`, `textRole` and `iconRole` name each
// segment's value, text and icon. It is as wide as its widest segment needs unless given a width,
// and the chosen segment's face slides between them.
// As a picker (the default) it is one Tab stop, on the chosen segment, and the arrow keys choose.
// With `pageTabs` it is a tab bar: every segment is a Tab stop, reads as a page tab, and Return
// chooses it as Space does.
Item {
    id: choice
    property string caption
    property var options: []
    property string valueRole
    property string textRole
    property string iconRole
    property var value
    property bool pageTabs: false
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

    // A picker's only Tab stop is its chosen segment. Set here rather than bound: focusing a
    // segment by hand ends a binding on it.
    function updateTabStops() {
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                segment.activeFocusOnTab = pageTabs || valueAt(i) === value
        }
    }
    onValueChanged: updateTabStops()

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
            // The radio group, named by its caption; a tab bar is only its tabs.
            Accessible.role: Accessible.Grouping
            Accessible.name: choice.caption
            Accessible.ignored: choice.pageTabs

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
                    delegate: Item {
                        id: segment
                        required property var modelData
                        readonly property var segmentValue: choice.valueRole !== "" ? modelData[choice.valueRole] : modelData
                        readonly property string title: choice.textRole !== "" ? modelData[choice.textRole] : String(modelData)
                        readonly property bool selected: segmentValue === choice.value
                        readonly property real contentWidth: content.implicitWidth
                        objectName: choice.segmentPrefix !== "" ? choice.segmentPrefix + title : ""
                        width: choice.segmentWidth
                        height: choice.trackHeight - 4
                        Accessible.role: choice.pageTabs ? Accessible.PageTab : Accessible.RadioButton
                        Accessible.name: title
                        Accessible.checkable: !choice.pageTabs
                        Accessible.checked: !choice.pageTabs && selected
                        Accessible.selected: choice.pageTabs && selected
                        Accessible.onPressAction: choice.chosen(segmentValue)
                        Keys.onSpacePressed: choice.chosen(segmentValue)
                        Keys.onReturnPressed: event => {
                            if (choice.pageTabs)
                                choice.chosen(segmentValue)
                            else
                                event.accepted = false
                        }
                        // A picker's Tab leaves it, whichever segment has the focus.
                        Keys.onTabPressed: event => {
                            if (choice.pageTabs)
                                event.accepted = false
                            else
                                segments.itemAt(segments.count - 1).nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        }
                        Keys.onBacktabPressed: event => {
                            if (choice.pageTabs)
                                event.accepted = false
                            else
                                segments.itemAt(0).nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        }
                        // A picker's arrows choose; a tab bar leaves them to what lies around it.
                        Keys.onPressed: event => {
                            if (choice.pageTabs)
                                return
                            if (event.key === Qt.Key_Left || event.key === Qt.Key_Up)
                                choice.step(-1)
                            else if (event.key === Qt.Key_Right || event.key === Qt.Key_Down)
                                choice.step(1)
                            else
                                return
                            event.accepted = true
                        }
                        FocusRing { targetRadius: choice.faceRadius }
                        Row {
                            id: content
                            anchors.centerIn: parent
                            spacing: 4
                            onImplicitWidthChanged: choice.measure()
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: choice.iconRole !== ""
                                name: visible ? segment.modelData[choice.iconRole] : ""
                                size: 9.5
                                color: segment.selected ? Theme.primary : Theme.secondary
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: segment.title
                                font.pointSize: Theme.pt(choice.fontSize)
                                font.weight: segment.selected ? Font.DemiBold : Font.Normal
                                color: segment.selected ? Theme.primary : Theme.secondary
                            }
                        }
                        TapHandler { onTapped: choice.chosen(segment.segmentValue) }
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
