import QtQuick
import Keldrin

// Covers the window while locked; asks for the device owner once by itself shortly after it
// appears, and carries the in-app authentication prompt.
Rectangle {
    id: overlay
    color: Theme.canvas
    property bool didAutoPrompt: false
    property bool promptWanted: false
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
        function onChanged() {
            if (overlay.prompt.active)
                overlay.promptWanted = true
            overlay.focusUnlock()
        }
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
            radius: width / 2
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
        SheetButton {
            id: unlockButton
            objectName: "unlockButton"
            anchors.horizontalCenter: parent.horizontalCenter
            // As wide for "验证中…" with its spinner as for "解锁".
            width: Math.max(implicitWidth, 92 + leftPadding + rightPadding)
            large: true
            prominent: true
            // The lock screen's buttons speak a little more quietly than a sheet's.
            font.weight: Font.Medium
            busy: AppState.busy
            enabled: !AppState.busy
            text: AppState.busy ? "验证中…" : "解锁"
            onClicked: AppState.unlock()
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

        Item { width: 1; height: overlay.prompt.active ? 18 : 0 }
        // Made the first time the system asks, then kept: most unlocks never ask in the window.
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(280, column.width)
            visible: overlay.prompt.active
            active: overlay.promptWanted || overlay.prompt.active
            source: "AuthPromptCard.qml"
        }
    }

    LockFootnote {
        id: footnote
        objectName: "lockFootnote"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
    }
}
