import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A password field of the export sheet: masked at once, kept from input methods' memory.
TextField {
    id: input
    height: 30
    leftPadding: 9
    rightPadding: 9
    echoMode: TextInput.Password
    passwordMaskDelay: 0
    placeholderTextColor: Theme.secondary
    color: Theme.primary
    font.pointSize: Theme.pt(12)
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    Accessible.name: placeholderText
    background: Rectangle {
        radius: Theme.controlRadius
        color: Theme.field
        border.width: 0.8
        border.color: input.activeFocus ? Theme.accent : Theme.hairline
    }
}
