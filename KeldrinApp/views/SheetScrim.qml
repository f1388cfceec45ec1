import QtQuick
import Keldrin

// The dimmed window behind a sheet: it takes no clicks, scrolling or hovering while the sheet is up.
Rectangle {
    color: Theme.scrim
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }
}
