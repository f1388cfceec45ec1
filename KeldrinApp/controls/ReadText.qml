import QtQuick
import Keldrin

// A text that a screen reader finds too. `alert` makes it a notice that is read out as it
// appears and again each time its text changes while it shows; with `tellAfter` (ms) only once it
// has stayed that long, for a check that follows typing.
Text {
    id: text
    property bool alert: false
    property int tellAfter: 0
    Accessible.role: alert ? Accessible.AlertMessage : Accessible.StaticText
    // Without the invisible joiners that keep a line's tail together (TextWrap): a screen reader
    // would read them out.
    Accessible.name: text.text.replace(/\u2060/g, "")
    // Behind the lock screen, the sheet or an alert: out of reach.
    Accessible.ignored: !enabled
    function announce() {
        if (tellAfter > 0)
            settled.restart()
        else
            tell()
    }
    function tell() {
        if (alert && visible && enabled && text.text !== "")
            ScreenReader.announce(text)
    }
    Timer {
        id: settled
        interval: text.tellAfter
        onTriggered: text.tell()
    }
    onTextChanged: announce()
    onVisibleChanged: announce()
}
