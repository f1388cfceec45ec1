import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// An on/off line of a sheet: the label at the left, the switch at the right. Space toggles it;
// a screen reader hears a check box with its name and state.
Switch {
    id: control
    implicitHeight: 28
    padding: 0
    spacing: 8
    focusPolicy: Qt.StrongFocus
    font.pointSize: Theme.pt(12)
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: toggleByKey()
    Accessible.onPressAction: toggleByKey()
    Keys.onReturnPressed: toggleByKey()
    Keys.onEnterPressed: toggleByKey()
    function toggleByKey() {
        if (!enabled)
            return
        toggle()
        toggled()
    }

    indicator: Rectangle {
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 38
        implicitHeight: 22
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.quaternary
        border.width: control.checked ? 0 : 0.8
        border.color: Theme.hairline
        Behavior on color { ColorAnimation { duration: Theme.quickDuration } }
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: Theme.labelOnAccent
            border.width: 0.6
            border.color: Theme.hairline
            Behavior on x { NumberAnimation { duration: Theme.quickDuration; easing.type: Easing.OutQuad } }
        }
        // Whoever gave the focus, the keyboard or the sheet opening on it.
        FocusRing { objectName: "focusRing"; target: control; targetRadius: 11 }
    }
    contentItem: Text {
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? Theme.primary : Theme.disabledText
        verticalAlignment: Text.AlignVCenter
    }
}
