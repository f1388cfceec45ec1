import QtQuick
import Keldrin

// Countdown ring: the arc starts at the top and shrinks clockwise, gliding linearly over one
// second towards each new value, stepped by the shared ring clock.
CountdownRing {
    readonly property color arcColor: urgent ? Theme.orange : Theme.accent

    implicitWidth: 24
    implicitHeight: 24
    Accessible.ignored: true

    clock: RingClock
    font.pointSize: Theme.pt(9)
    font.weight: Font.DemiBold
    labelColor: urgent ? Theme.orangeText : Theme.secondary
    lineWidth: 2
    color: arcColor
    trackColor: Theme.primaryTint(0.09)
}
