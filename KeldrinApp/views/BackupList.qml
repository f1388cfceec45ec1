pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A short scrolling list of lines in a field: the accounts a backup holds, or why some cannot come in.
Rectangle {
    id: list
    property var lines: []
    property color textColor: Theme.primary
    readonly property int rowHeight: 20
    height: Math.min(lines.length, 5) * rowHeight + 10
    radius: Theme.controlRadius
    color: Theme.field
    border.width: 0.8
    border.color: Theme.hairline

    ListView {
        id: view
        anchors.fill: parent
        anchors.margins: 5
        clip: true
        model: list.lines
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: view.contentHeight > view.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        delegate: ReadText {
            required property string modelData
            width: view.width - 10
            height: list.rowHeight
            leftPadding: 4
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: modelData
            font.pointSize: Theme.pt(11)
            color: list.textColor
        }
    }
}
