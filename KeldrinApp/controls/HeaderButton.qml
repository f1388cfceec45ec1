import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A 24-point square icon button of the command bar; tinted while active, no hover state.
// `round` makes it the smaller filled circle that closes a sheet.
Item {
    id: button
    property string symbol
    property bool active: false
    property bool round: false
    property string help
    signal activated()
    readonly property real radius: round ? width / 2 : Theme.smallRadius

    implicitWidth: round ? 22 : 24
    implicitHeight: implicitWidth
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
        radius: button.radius
        color: button.active ? Theme.accentTint(0.12) : button.round ? Theme.subtleFill : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        name: button.symbol
        size: button.round ? 10 : 11
        color: button.active ? Theme.accentText : Theme.secondary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated()
    }
    FocusRing { targetRadius: button.radius }
    HelpTip { objectName: "helpTip"; shown: area.containsMouse; text: button.help }
}
