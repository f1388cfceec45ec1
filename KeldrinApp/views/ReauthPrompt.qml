import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The device owner's prompt while the app is unlocked (before an export): the reason, the
// authentication system's question and a cancel button.
Rectangle {
    id: card
    required property var prompt
    height: column.implicitHeight + 32
    radius: Theme.dialogRadius
    color: Theme.popover
    border.width: 0.8
    border.color: Theme.hairline
    Accessible.role: Accessible.Dialog
    Accessible.name: card.prompt.reason

    Connections {
        target: card.prompt
        function onAsked() { answer.forceActiveFocus() }
        function onWrongAnswer() { answer.clear() }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 9
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "lock.fill"; size: 18; color: Theme.accent }
        ReadText {
            objectName: "reauthReason"
            width: parent.width
            text: card.prompt.reason
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: Theme.pt(12)
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        ReadText {
            width: parent.width
            text: card.prompt.label
            visible: card.prompt.asking && text !== ""
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(11)
            color: Theme.secondary
        }
        TextField {
            id: answer
            objectName: "reauthPassword"
            width: parent.width
            visible: card.prompt.asking
            focus: true
            echoMode: card.prompt.secret ? TextInput.Password : TextInput.Normal
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font.pointSize: Theme.pt(12)
            color: Theme.primary
            Accessible.name: card.prompt.label
            background: Rectangle {
                radius: Theme.controlRadius
                color: Theme.field
                border.width: answer.activeFocus ? 1.2 : 0.8
                border.color: answer.activeFocus ? Theme.accentTint(0.55) : Theme.hairline
            }
            onAccepted: {
                const text = answer.text
                answer.clear()
                card.prompt.submit(text)
            }
            Keys.onEscapePressed: {
                answer.clear()
                card.prompt.cancel()
            }
        }
        ReadText {
            objectName: "reauthNotice"
            alert: true
            width: parent.width
            text: card.prompt.notice
            visible: text !== ""
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: Theme.pt(11)
            color: card.prompt.noticeIsError ? Theme.redText : Theme.secondary
        }
        SheetButton {
            objectName: "reauthCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.prompt.cancelLabel !== "" ? card.prompt.cancelLabel : "取消"
            onClicked: {
                answer.clear()
                card.prompt.cancel()
            }
        }
    }
}
