import QtQuick
import Keldrin

// Countdown ring: the arc starts at the top and shrinks clockwise, gliding linearly over one
// second towards each new value, stepped by the shared ring clock.
Item {
    id: ring
    property int remaining: 0
    property int period: 30
    property bool unsupported: false

    readonly property real fraction: unsupported || period === 0 ? 0 : remaining / period
    readonly property bool urgent: !unsupported && remaining < 6
    readonly property color arcColor: urgent ? Theme.orange : Theme.accent
    readonly property color labelColor: urgent ? Theme.orange : Theme.secondary

    readonly property alias shown: glide.shown

    RingGlide {
        id: glide
        secondMs: RingClock.secondMs
        ms: RingClock.ms
        fraction: ring.fraction
    }

    implicitWidth: 24
    implicitHeight: 24
    Accessible.ignored: true

    RingArc {
        id: arc
        objectName: "ringArc"
        anchors.fill: parent
        value: glide.shown
        lineWidth: 2
        color: ring.arcColor
        trackColor: Theme.primaryTint(0.09)
    }

    Text {
        objectName: "ringLabel"
        anchors.centerIn: parent
        text: ring.unsupported ? "—" : String(ring.remaining)
        font.pointSize: Theme.pt(9)
        font.weight: Font.DemiBold
        color: ring.labelColor
    }
}
