pragma Singleton
import QtQuick

// One shared step for every countdown ring, so all rings move in the same frame. The arc (radius
// 10) travels about 2.1 px a second on a 30-second period: a step of 0.25 s moves it about half
// a pixel, the least change that shows.
QtObject {
    property real ms: Date.now()
    // Set by the window while rings are on show.
    property bool active: false
    readonly property int step: 250

    function now() { return Date.now() }

    property Timer timer: Timer {
        interval: step
        repeat: true
        running: active
        onTriggered: ms = Date.now()
    }
}
