import QtQuick
import Keldrin

// The keyboard focus ring around a control, drawn just outside it, in the accent's text colour:
// at least 3 : 1 against whatever the control sits on.
Rectangle {
    property Item target: parent
    property real targetRadius: 0
    anchors.fill: parent
    anchors.margins: -3
    radius: targetRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: target.activeFocus
}
