import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A pop-up menu in the window's colours: rounded, hairline edge, items as wide as the longest.
Menu {
    id: menu
    padding: 5
    overlap: 0
    margins: 6
    background: PopoverBackground {
        implicitWidth: 150
        radius: Theme.controlRadius
    }
}
