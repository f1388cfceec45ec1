import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The round "next code" button of a counter-based row.
Item {
    id: button
    signal activated()
    property bool hovering: area.containsMouse

    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.Button
    Accessible.name: "生成下一个验证码"
    Accessible.onPressAction: button.activated()
    Accessible.ignored: !enabled
    // Reached through its row: "+" or Ctrl+Return there, or the row's menu.
    activeFocusOnTab: false
    Keys.onSpacePressed: button.activated()
    Keys.onReturnPressed: button.activated()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.hovering ? Theme.accentTint(0.12)
                               : Theme.primaryTint(0.05)
        border.width: 0.8
        border.color: button.hovering ? Theme.accentTint(0.35) : Theme.hairline
        Behavior on color { ColorAnimation { duration: Theme.quickDuration; easing.type: Easing.OutQuad } }
    }
    Icon {
        anchors.centerIn: parent
        name: "arrow.clockwise"
        size: 10.5
        color: button.hovering ? Theme.accentText : Theme.secondary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        // The hit area is the circle, not its square.
        containmentMask: QtObject {
            function contains(point: point): bool {
                const dx = point.x - 12, dy = point.y - 12
                return dx * dx + dy * dy <= 144
            }
        }
        onClicked: button.activated()
    }
    FocusRing { targetRadius: 12 }
    HelpTip { objectName: "advanceHelp"; shown: button.hovering; text: "用过了？生成下一个验证码" }
}
