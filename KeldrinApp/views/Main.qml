import QtQuick
import QtQuick.Controls.Basic
import Keldrin

ApplicationWindow {
    id: window
    title: "Keldrin"
    width: 420
    height: 600
    minimumWidth: 380
    maximumWidth: 560
    minimumHeight: 460
    maximumHeight: 2400
    visible: true
    color: Theme.canvas
    palette.highlight: Theme.accent

    ContentView {
        anchors.fill: parent
    }
}
