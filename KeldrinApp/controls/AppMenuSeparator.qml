import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The thin line between groups of an AppMenu.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 6
    rightPadding: 6
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.hairline
    }
}
