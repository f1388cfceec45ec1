import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The command bar's compact "import" button.
Item {
    id: chip
    signal activated()
    property bool hovering: area.containsMouse

    implicitWidth: row.implicitWidth + 22
    implicitHeight: 30
    Accessible.role: Accessible.Button
    // Behind the lock screen, the sheet or an alert: out of reach.
    Accessible.ignored: !enabled || !visible
    Accessible.name: "导入"
    Accessible.onPressAction: if (enabled) chip.activated()
    activeFocusOnTab: true
    Keys.onSpacePressed: chip.activated()
    Keys.onReturnPressed: chip.activated()

    Rectangle {
        objectName: "chipBackground"
        anchors.fill: parent
        radius: Theme.controlRadius
        color: Theme.accentTint(chip.hovering ? 0.17 : 0.1)
        border.width: 0.8
        border.color: Theme.accentTint(chip.hovering ? 0.3 : 0.16)
        Behavior on color { ColorAnimation { duration: Theme.quickDuration; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickDuration; easing.type: Easing.OutQuad } }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon { name: "plus"; size: 9.5; color: Theme.accentText; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "导入"
            font.pointSize: Theme.pt(12)
            font.weight: Font.Medium
            color: Theme.accentText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.activated()
    }
    FocusRing { targetRadius: Theme.controlRadius }
    HelpTip { shown: chip.hovering; text: "添加账号（Ctrl+N）" }
}
