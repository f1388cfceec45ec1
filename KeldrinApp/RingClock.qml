pragma Singleton
import QtQuick
import Keldrin

// One shared step for every countdown ring, so all rings move in the same frame. The arc (radius
// 10) travels about 2.1 px a second on a 30-second period: a step of 0.25 s moves it about half
// a pixel, the least change that shows. The steps keep in phase with the state's one-second
// clock, so the frame of a new second is also a ring step rather than one frame more. While the
// window is in the background (pinned beside another one) the rings move once a second only.
QtObject {
    property real ms: Date.now()
    // Set by the window while rings are on show.
    property bool active: false
    readonly property int step: 250
    readonly property bool gliding: active && Qt.application.state === Qt.ApplicationActive
    onGlidingChanged: if (!gliding) timer.stop()

    function now() { return Date.now() }

    // Three steps between two seconds; the fourth is the second itself.
    property int stepsThisSecond: 0
    property Timer timer: Timer {
        interval: step
        repeat: true
        running: gliding
        onTriggered: {
            ms = Date.now()
            if (++stepsThisSecond >= 3)
                stop()
        }
    }

    property Connections clock: Connections {
        target: AppState
        function onNowChanged() {
            stepsThisSecond = 0
            if (gliding) {
                ms = Date.now()
                timer.restart()
            } else {
                ms = Date.now() + 1000  // past the glide: show the second's value at once
            }
        }
    }
}
