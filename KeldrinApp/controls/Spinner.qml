import QtQuick
import Keldrin

// A small indeterminate progress ring: a quarter arc turning over a faint track.
Item {
    id: spinner
    property color color: Theme.labelOnAccent
    property bool running: false
    implicitWidth: 14
    implicitHeight: 14

    RingArc {
        anchors.fill: parent
        fraction: 0.28
        lineWidth: 1.6
        color: spinner.color
        trackColor: Theme.withAlpha(spinner.color, 0.25)
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running && spinner.visible
        }
    }
}
