import QtQuick
import Keldrin

// What the window shows under the command bar: the empty state, the no-results notice, or the list.
Item {
    id: area
    readonly property alias list: list

    EmptyStateView {
        objectName: "emptyState"
        anchors.fill: parent
        visible: AppState.accountCount === 0
    }

    NoResultsView {
        anchors.centerIn: parent
        width: parent.width
        visible: AppState.accountCount > 0 && list.count === 0
    }

    ReorderableList {
        id: list
        objectName: "rows"
        anchors.fill: parent
    }
}
