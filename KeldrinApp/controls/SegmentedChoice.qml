import QtQuick
import Keldrin

// qmllint disable unqualified
// (Qt 6.4's qmllint does not see this file's ids from inside its delegates and components.)

// A caption over a two-segment picker, 88 wide.
Column {
    id: choice
    property string caption
    property var options: []
    property int value
    signal chosen(int value)
    spacing: 4

    Text {
        text: choice.caption
        font.pointSize: Theme.pt(10.5)
        color: Theme.secondary
    }
    Rectangle {
        width: 88
        height: 22
        radius: 6
        color: Theme.subtleFill
        Row {
            x: 2
            y: 2
            spacing: 2
            Repeater {
                model: choice.options
                delegate: Rectangle {
                    required property int modelData
                    readonly property bool selected: modelData === choice.value
                    width: (88 - 4 - 2 * (choice.options.length - 1)) / choice.options.length
                    height: 18
                    radius: 4.5
                    color: selected ? Theme.card : "transparent"
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: String(modelData)
                    Accessible.checked: selected
                    Accessible.onPressAction: choice.chosen(modelData)
                    activeFocusOnTab: true
                    Keys.onSpacePressed: choice.chosen(modelData)
                    Keys.onReturnPressed: choice.chosen(modelData)
                    FocusRing { targetRadius: 4.5 }
                    Text {
                        anchors.centerIn: parent
                        text: String(modelData)
                        font.pointSize: Theme.pt(11)
                        font.weight: selected ? Font.DemiBold : Font.Normal
                        color: selected ? Theme.primary : Theme.secondary
                    }
                    TapHandler { onTapped: choice.chosen(modelData) }
                }
            }
        }
    }
}
