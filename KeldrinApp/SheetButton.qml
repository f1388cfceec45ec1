import QtQuick
import QtQuick.Controls
import Keldrin

// The sheet's buttons: `prominent` is the accent-filled main action, otherwise a quiet one.
Button {
    id: button
    property bool prominent: false
    property bool small: false

    implicitHeight: small ? 24 : 28
    leftPadding: small ? 10 : 14
    rightPadding: small ? 10 : 14
    focusPolicy: Qt.NoFocus
    font.pointSize: Theme.pt(small ? 11 : 12)
    font.weight: prominent ? Font.DemiBold : Font.Normal

    contentItem: Text {
        text: button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.prominent ? "white" : Theme.primary
        opacity: button.enabled ? 1 : 0.45
    }
    background: Rectangle {
        radius: button.small ? 6 : Theme.controlRadius - 1
        color: button.prominent
               ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, button.enabled ? (button.down ? 0.8 : 1) : 0.4)
               : (button.down ? Theme.subtleFill : Theme.field)
        border.width: button.prominent ? 0 : 0.8
        border.color: Theme.hairline
    }
}
