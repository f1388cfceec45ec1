import QtQuick
import Keldrin

// The "已复制" badge a card shows for a moment after its code was copied, and how long it stays.
// The row tells a screen reader, at each copy, even while the badge still shows.
Rectangle {
    id: badge
    objectName: "copiedBadge"
    property bool shown: false

    // Every copy ends its feedback 1.1 s later, so a second click within that time does not
    // make the first one's feedback last longer.
    property var feedbackEnds: []
    function flash() {
        shown = true
        feedbackEnds.push(Date.now() + 1100)
        if (!reset.running)
            scheduleReset()
    }
    function scheduleReset() {
        if (feedbackEnds.length === 0)
            return
        reset.interval = Math.max(0, feedbackEnds[0] - Date.now())
        reset.start()
    }
    Timer {
        id: reset
        onTriggered: {
            badge.feedbackEnds.shift()
            badge.shown = false
            badge.scheduleReset()
        }
    }

    width: badgeRow.implicitWidth + 16
    height: 22
    radius: height / 2
    color: Theme.accentTint(0.12)
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.92
    Behavior on opacity { NumberAnimation { duration: Theme.feedbackDuration(badge.shown); easing.type: Easing.OutQuad } }
    Behavior on scale { NumberAnimation { duration: Theme.feedbackDuration(badge.shown); easing.type: Easing.OutQuad } }
    Row {
        id: badgeRow
        anchors.centerIn: parent
        spacing: 4
        Icon { name: "checkmark"; size: 9; color: Theme.accentText; anchors.verticalCenter: parent.verticalCenter }
        ReadText {
            objectName: "copiedText"
            // Off the bus while the badge is hidden: a screen reader would take it for the row's text.
            enabled: badge.shown
            text: "已复制"
            font.pointSize: Theme.pt(10)
            font.weight: Font.Medium
            color: Theme.accentText
        }
    }
}
