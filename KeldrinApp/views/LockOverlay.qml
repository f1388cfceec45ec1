import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// qmllint disable deferred-property-id
// (The content's ids are used by its siblings, so creating it at once is intended.)

// Covers the window while locked; asks for the device owner once by itself shortly after it
// appears, and carries the in-app authentication prompt.
Rectangle {
    id: overlay
    color: Theme.canvas
    property bool didAutoPrompt: false
    readonly property var prompt: AppState.authPrompt
    // Fading out after an unlock it is already out of reach.
    enabled: AppState.locked

    // The keyboard starts on the unlock button, and comes back to it whenever no question is open.
    function focusUnlock() {
        if (AppState.locked && !overlay.prompt.asking)
            unlockButton.forceActiveFocus()
    }
    Connections {
        target: AppState
        function onBusyChanged() { overlay.focusUnlock() }
    }
    Connections {
        target: overlay.prompt
        function onChanged() { overlay.focusUnlock() }
    }

    // Swallows every click and hover so nothing underneath can be reached.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton)
                Desktop.startMove(overlay.Window.window)
        }
        onWheel: wheel => wheel.accepted = true
    }

    Component.onCompleted: {
        if (didAutoPrompt)
            return
        didAutoPrompt = true
        autoPrompt.start()
        focusUnlock()
    }
    Timer {
        id: autoPrompt
        interval: 150
        onTriggered: if (AppState.locked) AppState.unlock()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: AppState.locked && !AppState.busy
        onActivated: AppState.unlock()
    }
    Shortcut {
        sequence: "Escape"
        enabled: overlay.prompt.active
        onActivated: overlay.prompt.cancel()
    }

    // Centred in the space above the footnote.
    Column {
        id: column
        objectName: "lockColumn"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round((footnote.y - height) / 2)
        width: parent.width - 56

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 76
            height: 76
            radius: 38
            color: Theme.accentTint(0.1)
            Icon { anchors.centerIn: parent; name: "lock.fill"; size: 27; color: Theme.accent }
        }
        Item { width: 1; height: 16 }
        ReadText {
            objectName: "lockTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Keldrin 已锁定"
            font.pointSize: Theme.pt(14)
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Item { width: 1; height: 5 }
        ReadText {
            objectName: "subtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppState.touchIDAvailable ? "验证身份后显示验证码" : "输入设备密码后显示验证码"
            font.pointSize: Theme.pt(11.5)
            color: Theme.secondary
        }
        Item { width: 1; height: 18 }
        Button {
            id: unlockButton
            objectName: "unlockButton"
            anchors.horizontalCenter: parent.horizontalCenter
            enabled: !AppState.busy
            focusPolicy: Qt.StrongFocus
            implicitHeight: 32
            leftPadding: 16
            rightPadding: 16
            onClicked: AppState.unlock()
            Accessible.name: AppState.busy ? "验证中…" : "解锁"
            // The control's own press action does nothing in this Qt version.
            Accessible.onPressAction: if (enabled) clicked()
            Keys.onReturnPressed: if (enabled) clicked()
            Keys.onEnterPressed: if (enabled) clicked()
            background: Rectangle {
                radius: 7
                color: unlockButton.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                opacity: unlockButton.enabled ? 1 : 0.6
                FocusRing { target: unlockButton; targetRadius: 7; visible: unlockButton.visualFocus }
            }
            contentItem: Item {
                implicitWidth: Math.max(92, label.implicitWidth)
                implicitHeight: label.implicitHeight
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 5
                    Spinner {
                        objectName: "spinner"
                        visible: AppState.busy
                        running: AppState.busy
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "unlockLabel"
                        text: AppState.busy ? "验证中…" : "解锁"
                        font.pointSize: Theme.pt(12)
                        font.weight: Font.Medium
                        color: "white"
                    }
                }
            }
        }

        // Why the system could not ask, or the keyring stayed locked; the button tries again.
        ReadText {
            objectName: "unlockProblem"
            alert: true
            width: parent.width
            topPadding: 10
            text: AppState.unlockProblem
            visible: text !== "" && !overlay.prompt.active
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.15
            font.pointSize: Theme.pt(11)
            color: Theme.secondary
        }

        // The in-app authentication prompt: PAM's questions and messages, one at a time.
        Item { width: 1; height: overlay.prompt.active ? 18 : 0 }
        Rectangle {
            id: promptCard
            objectName: "authPrompt"
            visible: overlay.prompt.active
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(280, column.width)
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
                target: overlay.prompt
                function onWrongAnswer() {
                    answer.clear()
                    shake.restart()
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
                    text: overlay.prompt.reason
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
                    text: overlay.prompt.label
                    visible: overlay.prompt.asking && text !== ""
                    wrapMode: Text.Wrap
                    font.pointSize: Theme.pt(11)
                    color: Theme.secondary
                }
                TextField {
                    id: answer
                    objectName: "passwordField"
                    width: parent.width
                    visible: overlay.prompt.asking
                    echoMode: overlay.prompt.secret ? TextInput.Password : TextInput.Normal
                    Accessible.name: overlay.prompt.label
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
                        overlay.prompt.submit(text)
                    }
                    Keys.onEscapePressed: {
                        answer.clear()
                        overlay.prompt.cancel()
                    }
                    Connections {
                        target: overlay.prompt
                        function onAsked() { answer.forceActiveFocus() }
                    }
                }
                ReadText {
                    objectName: "notice"
                    alert: true
                    width: parent.width
                    text: overlay.prompt.notice
                    visible: text !== ""
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pointSize: Theme.pt(11)
                    color: overlay.prompt.noticeIsError ? Theme.redText : Theme.secondary
                }
                ReadText {
                    objectName: "fallback"
                    width: parent.width
                    text: overlay.prompt.fallbackLabel
                    visible: text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    font.pointSize: Theme.pt(11)
                    color: Theme.accentText
                }
                Button {
                    id: cancelButton
                    objectName: "cancelButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: overlay.prompt.cancelLabel !== "" ? overlay.prompt.cancelLabel : "取消"
                    focusPolicy: Qt.StrongFocus
                    implicitHeight: 28
                    leftPadding: 16
                    rightPadding: 16
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    background: Rectangle {
                        radius: 6
                        color: cancelButton.down ? Theme.subtleFill : Theme.field
                        border.width: 0.8
                        border.color: Theme.hairline
                        FocusRing { target: cancelButton; targetRadius: 6; visible: cancelButton.visualFocus }
                    }
                    contentItem: Text {
                        text: cancelButton.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pointSize: Theme.pt(12)
                        font.weight: Font.Medium
                        color: Theme.primary
                    }
                    onClicked: {
                        answer.clear()
                        overlay.prompt.cancel()
                    }
                }
            }
        }
    }

    Row {
        id: footnote
        objectName: "lockFootnote"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        spacing: 5
        Icon { name: "key.fill"; size: 8.5; color: Theme.tertiary; anchors.verticalCenter: parent.verticalCenter }
        ReadText {
            objectName: "footnote"
            text: "验证码的密钥保存在系统密钥环中，解锁后才会显示"
            font.pointSize: Theme.pt(10)
            color: Theme.tertiary
        }
    }
}
