import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A 24-point square icon button of the command bar; tinted while active, no hover state.
Item {
    id: button
    property string symbol
    property bool active: false
    property string help
    signal activated()

    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.Button
    // Behind the lock screen, the sheet or an alert: out of reach.
    Accessible.ignored: !enabled || !visible
    Accessible.name: help
    Accessible.onPressAction: if (enabled) button.activated()
    activeFocusOnTab: true
    Keys.onSpacePressed: button.activated()
    Keys.onReturnPressed: button.activated()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: button.active ? Theme.accentTint(0.12) : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        name: button.symbol
        size: 11
        color: button.active ? Theme.accentText : Theme.secondary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated()
    }
    FocusRing { targetRadius: 6 }
    HelpTip { objectName: "helpTip"; shown: area.containsMouse; text: button.help }
}
