import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A control's help text, shown once the pointer rests on it, in the window's own colours.
ToolTip {
    id: tip
    property bool shown: false
    visible: shown && text !== ""
    delay: 700
    font.pointSize: Theme.pt(11)
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
    contentItem: Text {
        text: tip.text
        font: tip.font
        color: Theme.primary
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    background: Rectangle {
        radius: Theme.smallRadius
        color: Theme.popover
        border.width: 0.6
        border.color: Theme.hairline
    }
}
