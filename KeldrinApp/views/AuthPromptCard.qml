import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The lock screen's in-app authentication prompt: PAM's questions and messages, one at a time,
// in a card that shakes after a wrong password.
Rectangle {
    id: promptCard
    objectName: "authPrompt"
    readonly property var prompt: AppState.authPrompt
    // Centred in its place, so that it can shake about the centre.
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    visible: prompt.active
    height: promptColumn.implicitHeight + 24
    radius: Theme.cardRadius
    color: Theme.card
    border.width: 0.8
    border.color: Theme.hairline

    // A brief shake after a wrong password, as the system's own dialogs do.
    SequentialAnimation {
        id: shake
        objectName: "shake"
        readonly property real distance: 8
        NumberAnimation { target: promptCard; property: "anchors.horizontalCenterOffset"; to: -shake.distance; duration: 45 }
        NumberAnimation { target: promptCard; property: "anchors.horizontalCenterOffset"; to: shake.distance; duration: 70 }
        NumberAnimation { target: promptCard; property: "anchors.horizontalCenterOffset"; to: -shake.distance / 2; duration: 60 }
        NumberAnimation { target: promptCard; property: "anchors.horizontalCenterOffset"; to: 0; duration: 45 }
    }
    Connections {
        target: promptCard.prompt
        function onWrongAnswer() {
            answer.clear()
            shake.restart()
            // Told again at each wrong answer, though the notice stays the same.
            notice.announce()
        }
    }

    Column {
        id: promptColumn
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        ReadText {
            objectName: "promptReason"
            width: parent.width
            text: promptCard.prompt.reason
            visible: text !== ""
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: Theme.pt(11.5)
            font.weight: Font.Medium
            color: Theme.primary
        }
        ReadText {
            objectName: "promptLabel"
            width: parent.width
            text: promptCard.prompt.label
            visible: promptCard.prompt.asking && text !== ""
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(11)
            color: Theme.secondary
        }
        TextField {
            id: answer
            objectName: "passwordField"
            width: parent.width
            visible: promptCard.prompt.asking
            echoMode: promptCard.prompt.secret ? TextInput.Password : TextInput.Normal
            Accessible.name: promptCard.prompt.label
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font.pointSize: Theme.pt(12)
            color: Theme.primary
            background: Rectangle {
                radius: Theme.controlRadius
                color: Theme.field
                border.width: answer.activeFocus ? 1.2 : 0.8
                border.color: answer.activeFocus
                              ? Theme.accentTint(0.55) : Theme.hairline
            }
            onAccepted: {
                const text = answer.text
                answer.clear()
                promptCard.prompt.submit(text)
            }
            Keys.onEscapePressed: {
                answer.clear()
                promptCard.prompt.cancel()
            }
            Connections {
                target: promptCard.prompt
                function onAsked() { answer.forceActiveFocus() }
            }
        }
        ReadText {
            id: notice
            objectName: "notice"
            alert: true
            width: parent.width
            text: promptCard.prompt.notice
            visible: text !== ""
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: Theme.pt(11)
            color: promptCard.prompt.noticeIsError ? Theme.redText : Theme.secondary
        }
        ReadText {
            objectName: "fallback"
            width: parent.width
            text: promptCard.prompt.fallbackLabel
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: Theme.pt(11)
            color: Theme.accentText
        }
        SheetButton {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: promptCard.prompt.cancelLabel !== "" ? promptCard.prompt.cancelLabel : "取消"
            // As the lock screen's own button: as wide and as weighty.
            leftPadding: 16
            font.weight: Font.Medium
            onClicked: {
                answer.clear()
                promptCard.prompt.cancel()
            }
        }
    }
}
