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

    // While a search is typed, a screen reader hears how many accounts match once the typing
    // pauses, not at every key.
    Timer {
        id: matchesTold
        interval: 700
        onTriggered: {
            if (AppState.searchQuery === "" || AppState.accountCount === 0)
                return
            ScreenReader.say(list.count === 0 ? "没有匹配 “" + AppState.searchQuery + "” 的账号"
                                              : "找到 " + list.count + " 个账号")
        }
    }
    Connections {
        target: AppState
        function onSearchQueryChanged() {
            if (AppState.searchQuery === "")
                matchesTold.stop()
            else
                matchesTold.restart()
        }
    }
}
