import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The sheet's, the alerts' and the lock screen's buttons: `prominent` is the accent-filled main
// action, `destructive` the red one that deletes, otherwise a quiet one. `small` and `large` set
// the size; `busy` shows a spinner before the text while the button's work runs. Reached with
// Tab; Space and Return press it.
Button {
    id: button
    property bool prominent: false
    property bool destructive: false
    // A disabled button is drawn quiet whatever its kind, its text in `disabledText`.
    readonly property bool filled: (prominent || destructive) && (enabled || busy)
    property bool small: false
    property bool large: false
    property bool busy: false

    implicitHeight: small ? 24 : large ? 32 : 28
    leftPadding: small ? 10 : large ? 16 : 14
    rightPadding: leftPadding
    focusPolicy: Qt.StrongFocus
    font.pointSize: Theme.pt(small ? 11 : 12)
    font.weight: prominent || destructive ? Font.DemiBold : Font.Normal
    Accessible.name: text

    // The control's own press action does nothing in this Qt version.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Text {
        objectName: "label"
        text: button.text
        font: button.font
        // Room for the spinner (14) and a gap (5): the two are centred together.
        leftPadding: button.busy ? 14 + 5 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // A busy button is waiting, not unavailable: its text stays readable.
        color: button.filled ? Theme.labelOnAccent : button.enabled || button.busy ? Theme.primary : Theme.disabledText
        Spinner {
            objectName: "spinner"
            x: (parent.width - parent.contentWidth - parent.leftPadding) / 2
            anchors.verticalCenter: parent.verticalCenter
            visible: button.busy
            running: button.busy
            color: parent.color
        }
    }
    background: Rectangle {
        radius: button.small ? Theme.smallRadius : Theme.buttonRadius
        readonly property color fill: button.destructive ? Theme.destructiveFill : Theme.accent
        color: button.filled
               ? Theme.withAlpha(fill, button.busy ? 0.6 : button.down ? 0.8 : 1)
               : (button.down ? Theme.subtleFill : Theme.field)
        border.width: button.filled ? 0 : 0.8
        border.color: Theme.hairline
        // Whoever gave the focus, the keyboard or the view.
        FocusRing { objectName: "focusRing"; target: button; targetRadius: parent.radius }
    }
}
