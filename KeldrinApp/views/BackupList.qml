pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A short scrolling list of lines in a field: the accounts a backup holds, or why some cannot come in.
Rectangle {
    id: list
    property var lines: []
    // A short note at the end of a line ("已存在"), by the line's index; none where empty.
    property var notes: []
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
        delegate: Item {
            id: line
            required property string modelData
            required property int index
            readonly property string note: index < list.notes.length ? list.notes[index] : ""
            width: view.width - 10
            height: list.rowHeight
            ReadText {
                anchors.left: parent.left
                anchors.right: noteText.left
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 4
                elide: Text.ElideRight
                text: line.modelData
                // The note is read with the name it belongs to.
                Accessible.name: line.note === "" ? line.modelData : line.modelData + "，" + line.note
                font.pointSize: Theme.pt(11)
                color: line.note === "" ? list.textColor : Theme.secondary
            }
            ReadText {
                id: noteText
                objectName: "backupNote" + line.index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: line.note !== ""
                width: visible ? implicitWidth + 4 : 0
                text: line.note
                Accessible.ignored: true
                font.pointSize: Theme.pt(10)
                color: Theme.secondary
            }
        }
    }
}
