import QtQuick
import Keldrin

// The keyboard focus ring around a control, drawn just outside it.
Rectangle {
    property Item target: parent
    property real targetRadius: 0
    anchors.fill: parent
    anchors.margins: -3
    radius: targetRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.accentTint(0.6)
    visible: target.activeFocus
}
