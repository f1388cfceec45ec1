import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A labelled single-line field of the manual form.
Column {
    id: field
    property string label
    property string placeholder
    property bool monospaced: false
    // Keeps input methods from learning or suggesting what is typed.
    property bool sensitive: false
    property alias text: input.text
    property alias echoMode: input.echoMode
    readonly property alias field: input
    readonly property alias inputMethodHints: input.inputMethodHints
    signal accepted()
    spacing: 4

    ReadText {
        text: field.label
        font.pointSize: Theme.pt(11)
        font.weight: Font.Medium
        color: Theme.secondary
    }
    TextField {
        id: input
        objectName: "input"
        width: parent.width
        height: 30
        leftPadding: 9
        rightPadding: 9
        placeholderText: field.placeholder
        placeholderTextColor: Theme.placeholder
        color: Theme.primary
        font.pointSize: Theme.pt(12)
        // Qt 6.4's qmllint knows Qt.application only as the core application, without its font.
        font.family: field.monospaced ? "monospace" : Qt.application.font.family  // qmllint disable type
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                          | (field.sensitive ? Qt.ImhSensitiveData : Qt.ImhNone)
        selectByMouse: true
        Accessible.name: field.label
        Accessible.description: field.placeholder
        background: Rectangle {
            radius: Theme.controlRadius
            color: Theme.field
            border.width: 0.8
            border.color: input.activeFocus ? Theme.accent : Theme.hairline
        }
        // Taken here, so that the sheet does not act on the same Return a second time.
        Keys.onReturnPressed: field.accepted()
        Keys.onEnterPressed: field.accepted()
    }
}
