import QtQuick
import Keldrin

// The card's trailing end: the countdown ring or the counter's advance button, and for a moment
// after a copy the "copied" badge in its place.
Item {
    id: trailing
    property bool counterBased: false
    property int remaining: 0
    property int step: 30
    property bool unsupported: false
    property int feedbackDuration: Theme.quickDuration
    property alias copied: badge.shown
    signal advanceRequested()
    function flash() { badge.flash() }

    width: Math.max(badge.width, 24)
    height: 24

    CopyFeedback {
        id: badge
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }

    Loader {
        id: trailingControl
        objectName: "trailingControl"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: opacity > 0
        opacity: trailing.copied ? 0 : 1
        scale: trailing.copied ? 0.92 : 1
        Behavior on opacity { NumberAnimation { duration: trailing.feedbackDuration; easing.type: Easing.OutQuad } }
        sourceComponent: trailing.counterBased ? advanceButton : timerRing
    }
    // Qt 6.4's qmllint does not see this file's ids from inside a component.
    // qmllint disable unqualified
    Component {
        id: advanceButton
        HotpAdvanceButton {
            objectName: "advanceButton"
            onActivated: trailing.advanceRequested()
        }
    }
    Component {
        id: timerRing
        TimerRing {
            objectName: "timerRing"
            remaining: trailing.remaining
            period: trailing.step
            unsupported: trailing.unsupported
        }
    }
    // qmllint enable unqualified
}
