import QtQuick
import Keldrin

// One way out on the export sheet: a title, a line saying what it makes, and a chevron.
Rectangle {
    id: choice
    property string title
    property string explanation
    property bool warning: false
    signal chosen()

    height: texts.implicitHeight + 20
    radius: Theme.controlRadius
    color: area.pressed ? Theme.subtleFill : Theme.card
    border.width: 0.8
    border.color: Theme.hairline
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: explanation
    Accessible.onPressAction: chosen()
    Keys.onSpacePressed: chosen()
    Keys.onReturnPressed: chosen()
    Keys.onEnterPressed: chosen()
    FocusRing { targetRadius: Theme.controlRadius }

    Column {
        id: texts
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 12 - 30
        spacing: 3
        Text {
            width: parent.width
            text: choice.title
            font.pointSize: Theme.pt(12)
            font.weight: Font.DemiBold
            // Darker than the system red on light backgrounds, so it reads at 4.5:1.
            color: choice.warning ? Theme.redText : Theme.primary
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: choice.explanation
            font.pointSize: Theme.pt(10.5)
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
    }
    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 10
        color: Theme.tertiary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: choice.chosen()
    }
}
