import QtQuick
import Keldrin

// The panel of menus and alerts: the floating colour, a hairline edge and a soft shadow below.
Item {
    property real radius: Theme.controlRadius
    Rectangle {
        x: -1
        y: 1.5
        width: parent.width + 2
        height: parent.height + 2
        radius: parent.radius + 1
        color: Theme.withAlpha(Theme.shadow, Theme.dark ? 0.3 : 0.08)
    }
    Rectangle {
        x: -0.5
        y: 0.5
        width: parent.width + 1
        height: parent.height + 1
        radius: parent.radius + 0.5
        color: Theme.withAlpha(Theme.shadow, Theme.dark ? 0.25 : 0.06)
    }
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Theme.popover
        border.width: 0.6
        border.color: Theme.hairline
    }
}
