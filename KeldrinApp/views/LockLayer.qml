import QtQuick
import Keldrin

// The lock screen over everything, fading in and out; made only while it shows.
Loader {
    objectName: "lockLayer"
    active: AppState.locked || opacity > 0
    opacity: AppState.locked ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Theme.resizeDuration; easing.type: Easing.OutQuad } }
    sourceComponent: LockOverlay {}
    // The window goes dark to a screen reader too: it hears the lock, wherever the focus was.
    Connections {
        target: AppState
        function onLockedChanged() {
            if (AppState.locked)
                ScreenReader.say("Keldrin 已锁定")
        }
    }
}
