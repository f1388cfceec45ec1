import QtQuick
import Keldrin

// qmllint disable unqualified
// (Qt 6.4's qmllint does not see this file's ids from inside its delegates and components.)

// A caption over a two-segment picker, 88 wide. For the keyboard it is one Tab stop, on the
// chosen segment; the arrow keys choose.
Column {
    id: choice
    property string caption
    property var options: []
    property int value
    signal chosen(int value)
    spacing: 4

    // Only the chosen segment is a Tab stop. Set here rather than bound: focusing a segment by
    // hand ends a binding on it.
    function updateTabStops() {
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                segment.activeFocusOnTab = options[i] === value
        }
    }
    onValueChanged: updateTabStops()

    function step(by) {
        const at = options.indexOf(value)
        const to = Math.max(0, Math.min(options.length - 1, at + by))
        if (to === at)
            return
        chosen(options[to])
        segments.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
    }

    ReadText {
        text: choice.caption
        font.pointSize: Theme.pt(10.5)
        color: Theme.secondary
    }
    Rectangle {
        objectName: "segments"
        width: 88
        height: 22
        radius: 6
        color: Theme.subtleFill
        // The radio group, named by its caption.
        Accessible.role: Accessible.Grouping
        Accessible.name: choice.caption
        Row {
            x: 2
            y: 2
            spacing: 2
            Repeater {
                id: segments
                model: choice.options
                onItemAdded: choice.updateTabStops()
                delegate: Rectangle {
                    required property int modelData
                    readonly property bool selected: modelData === choice.value
                    width: (88 - 4 - 2 * (choice.options.length - 1)) / choice.options.length
                    height: 18
                    radius: 4.5
                    color: selected ? Theme.card : "transparent"
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: String(modelData)
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: choice.chosen(modelData)
                    Keys.onSpacePressed: choice.chosen(modelData)
                    // Tab leaves the whole picker, whichever segment has the focus.
                    Keys.onTabPressed: segments.itemAt(segments.count - 1).nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: segments.itemAt(0).nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onLeftPressed: choice.step(-1)
                    Keys.onUpPressed: choice.step(-1)
                    Keys.onRightPressed: choice.step(1)
                    Keys.onDownPressed: choice.step(1)
                    FocusRing { targetRadius: 4.5 }
                    Text {
                        anchors.centerIn: parent
                        text: String(modelData)
                        font.pointSize: Theme.pt(11)
                        font.weight: selected ? Font.DemiBold : Font.Normal
                        color: selected ? Theme.primary : Theme.secondary
                    }
                    TapHandler { onTapped: choice.chosen(modelData) }
                }
            }
        }
    }
}
