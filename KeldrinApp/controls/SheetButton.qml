import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The sheet's and the alerts' buttons: `prominent` is the accent-filled main action,
// `destructive` the red one that deletes, otherwise a quiet one. Reached with Tab; Space and
// Return press it.
Button {
    id: button
    property bool prominent: false
    property bool destructive: false
    readonly property bool filled: prominent || destructive
    property bool small: false

    implicitHeight: small ? 24 : 28
    leftPadding: small ? 10 : 14
    rightPadding: small ? 10 : 14
    focusPolicy: Qt.StrongFocus
    font.pointSize: Theme.pt(small ? 11 : 12)
    font.weight: filled ? Font.DemiBold : Font.Normal
    Accessible.name: text

    // The control's own press action does nothing in this Qt version.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Text {
        text: button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.filled ? "white" : Theme.primary
        opacity: button.enabled ? 1 : 0.45
    }
    background: Rectangle {
        radius: button.small ? 6 : Theme.controlRadius - 1
        readonly property color fill: button.destructive ? Theme.destructiveFill : Theme.accent
        color: button.filled
               ? Theme.withAlpha(fill, button.enabled ? (button.down ? 0.8 : 1) : 0.4)
               : (button.down ? Theme.subtleFill : Theme.field)
        border.width: button.filled ? 0 : 0.8
        border.color: Theme.hairline
        FocusRing { target: button; targetRadius: parent.radius; visible: button.visualFocus }
    }
}
