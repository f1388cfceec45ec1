import QtQuick
import Keldrin

// One segment of a SegmentedChoice: its icon and text, its keys, and how it reads to a screen
// reader, as a radio button of a picker or as a page tab.
Item {
    id: segment
    property string title
    property string icon
    property bool selected: false
    property bool pageTabs: false
    property real faceRadius: 4.5
    property real fontSize: 11
    readonly property real contentWidth: content.implicitWidth
    signal chosen()
    // A picker's arrow keys: one segment back or on.
    signal stepped(int by)
    // Tab and Backtab leave the whole choice.
    signal leaving(bool forward)

    Accessible.role: pageTabs ? Accessible.PageTab : Accessible.RadioButton
    Accessible.name: title
    Accessible.checkable: !pageTabs
    Accessible.checked: !pageTabs && selected
    Accessible.selected: pageTabs && selected
    Accessible.onPressAction: segment.chosen()
    Keys.onSpacePressed: segment.chosen()
    Keys.onReturnPressed: event => {
        if (segment.pageTabs)
            segment.chosen()
        else
            event.accepted = false
    }
    Keys.onTabPressed: segment.leaving(true)
    Keys.onBacktabPressed: segment.leaving(false)
    // The arrows choose, in a tab bar as in a picker.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Up)
            segment.stepped(-1)
        else if (event.key === Qt.Key_Right || event.key === Qt.Key_Down)
            segment.stepped(1)
        else
            return
        event.accepted = true
    }
    FocusRing { targetRadius: segment.faceRadius }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: segment.icon !== ""
            name: segment.icon
            size: 9.5
            color: segment.selected ? Theme.primary : Theme.secondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: segment.title
            font.pointSize: Theme.pt(segment.fontSize)
            font.weight: segment.selected ? Font.DemiBold : Font.Normal
            color: segment.selected ? Theme.primary : Theme.secondary
        }
    }
    TapHandler { onTapped: segment.chosen() }
}
