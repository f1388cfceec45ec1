import QtQuick
import Keldrin

// What lies behind the layers: the command bar, the accounts and the footer.
Column {
    id: body
    property bool pinned: false
    signal pinToggled()
    readonly property alias searchField: commandBar.searchField
    readonly property alias list: content.list
    readonly property alias barHeight: commandBar.height

    CommandBar {
        id: commandBar
        width: parent.width
        pinned: body.pinned
        onPinToggled: body.pinToggled()
        onSearchLeft: {
            if (content.list.count > 0)
                content.list.focusRow(content.list.focusIndex)
            else
                commandBar.searchField.nextItemInFocusChain(true).forceActiveFocus()
        }
    }

    Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }

    AutoBackupBanner {
        id: backupFailure
        width: parent.width
        visible: !AppState.locked && AppState.autoBackup.failing
    }

    AccountsArea {
        id: content
        width: parent.width
        height: parent.height - commandBar.height - 0.6 - backupFailure.height - (footer.visible ? footer.height : 0)
    }

    StatusFooter {
        id: footer
        objectName: "footer"
        visible: !AppState.locked && AppState.accountCount > 0
        width: parent.width
    }
}
