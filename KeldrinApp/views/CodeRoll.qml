import QtQuick
import Keldrin

// A card's code: when it changes in view, the new code rolls in from below and the old one
// leaves upwards.
Item {
    id: roll
    property string value
    property string shownValue: value
    height: codeText.implicitHeight + 2
    clip: true

    // The roll's frames, eased out: the new code rises from below into place.
    readonly property int rollFrames: 6
    property int rollFrame: rollFrames
    readonly property real rise: 1 - Math.pow(1 - rollFrame / rollFrames, 3)
    onValueChanged: {
        previous.text = shownValue
        shownValue = value
        // Out of sight or beside another window the new code just shows: one frame.
        if (RingClock.active) {
            rollFrame = 0
            frames.restart()
        } else {
            frames.stop()
            rollFrame = rollFrames
        }
    }
    Text {
        id: previous
        y: 2 - roll.rise * roll.height
        // Only there while it leaves, so the once-a-second frames skip it.
        visible: roll.rollFrame < roll.rollFrames
        font: codeText.font
        color: codeText.color
    }
    Text {
        id: codeText
        objectName: "codeText"
        y: 2 + (1 - roll.rise) * (roll.height - 2)
        text: roll.shownValue
        font.family: "monospace"
        font.pointSize: Theme.pt(Theme.codeSize)
        font.letterSpacing: 0.5
        color: Theme.primary
    }
    // 200 ms in six frames, each a repaint of every code on show, where the animation driver
    // would take twelve. Opaque text only: fading glyphs take the raster engine's slow path,
    // which splits every glyph over the GUI thread pool.
    Timer {
        id: frames
        interval: 33
        repeat: true
        onTriggered: {
            if (++roll.rollFrame >= roll.rollFrames)
                stop()
        }
    }
}
