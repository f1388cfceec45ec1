import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// One line of an AppMenu: its text, and at the right the key that does the same.
MenuItem {
    id: item
    property string keys: ""
    property bool destructive: false

    // Hidden lines take no room.
    implicitHeight: visible ? 26 : 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    font.pointSize: Theme.pt(12.5)
    indicator: null
    arrow: null
    // The control's own press action does nothing in this Qt version.
    Accessible.onPressAction: if (enabled) triggered()

    readonly property color textColor: !enabled ? Theme.placeholder
                                      : highlighted ? Theme.labelOnAccent
                                      : destructive ? Theme.redText : Theme.primary

    // The content's ids are used by its siblings, so creating it at once is intended.
    contentItem: Item {  // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth + (item.keys !== "" ? 28 + shortcut.implicitWidth : 0)
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font: item.font
            color: item.textColor
        }
        Text {
            id: shortcut
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.keys
            font: item.font
            color: item.highlighted && item.enabled ? Theme.withAlpha(Theme.labelOnAccent, 0.75) : Theme.tertiary
        }
    }
    background: Rectangle {
        radius: Theme.lineRadius
        readonly property color fill: item.destructive ? Theme.destructiveFill : Theme.accent
        color: item.highlighted && item.enabled ? fill : "transparent"
    }
}
