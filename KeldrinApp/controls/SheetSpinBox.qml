import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A small number field of a sheet: typed, or stepped with the arrow keys and the two buttons.
SpinBox {
    id: control
    implicitWidth: 104
    implicitHeight: 28
    editable: true
    focusPolicy: Qt.StrongFocus
    font.pointSize: Theme.pt(12)
    Accessible.role: Accessible.SpinBox

    contentItem: TextInput {
        text: control.displayText
        font: control.font
        color: control.enabled ? Theme.primary : Theme.disabledText
        selectionColor: Theme.accent
        selectedTextColor: Theme.labelOnAccent
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: Qt.ImhDigitsOnly
    }
    up.indicator: Text {
        x: control.width - width
        height: control.height
        width: 26
        text: "+"
        font.pointSize: Theme.pt(13)
        color: control.enabled && control.value < control.to ? Theme.primary : Theme.disabledText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    down.indicator: Text {
        x: 0
        height: control.height
        width: 26
        text: "−"
        font.pointSize: Theme.pt(13)
        color: control.enabled && control.value > control.from ? Theme.primary : Theme.disabledText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: Theme.controlRadius
        color: Theme.field
        border.width: 0.8
        border.color: control.activeFocus ? Theme.accent : Theme.hairline
        FocusRing { target: control; targetRadius: Theme.controlRadius }
    }
}
