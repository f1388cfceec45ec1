import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The bar above the list: search, the import chip, pinning and locking.
Item {
    id: bar
    property bool pinned: false
    readonly property alias searchField: searchField
    signal pinToggled()
    // Escape in an empty search field: the keyboard moves on from it.
    signal searchLeft()
    height: 44

    Row {
        x: Theme.hPad
        y: 4
        width: parent.width - 2 * Theme.hPad
        height: 30
        spacing: 8

        Rectangle {
            id: search
            width: parent.width - chip.width - headerButtons.width - 16
            height: 30
            radius: Theme.controlRadius
            color: Theme.field
            border.width: searchField.activeFocus ? 1.2 : 0.8
            border.color: searchField.activeFocus
                          ? Theme.accentTint(0.55) : Theme.hairline
            Behavior on border.color { ColorAnimation { duration: Theme.quickDuration; easing.type: Easing.OutQuad } }

            Icon {
                id: glass
                objectName: "searchGlass"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "magnifyingglass"
                size: 11
                color: searchField.activeFocus ? Theme.secondary : Theme.tertiary
            }
            TextField {
                id: searchField
                objectName: "searchField"
                anchors.left: glass.right
                anchors.leftMargin: 7
                anchors.right: clear.visible ? clear.left : parent.right
                anchors.rightMargin: clear.visible ? 7 : 10
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 0
                rightPadding: 0
                placeholderText: "搜索"
                // The field's only visible label: as readable as any text.
                placeholderTextColor: Theme.tertiary
                color: Theme.primary
                font.pointSize: Theme.pt(12)
                background: null
                text: AppState.searchQuery
                onTextEdited: AppState.searchQuery = text
                Accessible.name: "搜索"
                Accessible.searchEdit: true
                Accessible.description: placeholderText
                Accessible.ignored: !enabled
                // The first Escape clears the search, the second leaves the field.
                Keys.onEscapePressed: event => {
                    if (AppState.searchQuery !== "")
                        AppState.searchQuery = ""
                    else
                        bar.searchLeft()
                }
            }
            Icon {
                id: clear
                objectName: "clearButton"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: AppState.searchQuery !== ""
                name: "xmark.circle.fill"
                size: 10
                color: Theme.tertiary
                Accessible.role: Accessible.Button
                Accessible.name: "清除"
                Accessible.onPressAction: clear.clearSearch()
                Accessible.ignored: !enabled || !visible
                activeFocusOnTab: true
                // The search goes, and the keyboard stays where the next search is typed.
                function clearSearch() {
                    AppState.searchQuery = ""
                    searchField.forceActiveFocus()
                }
                Keys.onSpacePressed: clearSearch()
                Keys.onReturnPressed: clearSearch()
                FocusRing { targetRadius: 7 }
                MouseArea {
                    id: clearArea
                    anchors.fill: parent
                    anchors.margins: -4
                    hoverEnabled: true
                    onClicked: clear.clearSearch()
                }
                HelpTip { shown: clearArea.containsMouse; text: "清除" }
            }
        }

        ImportChip {
            id: chip
            objectName: "importChip"
            enabled: !AppState.locked
            opacity: AppState.locked ? 0.5 : 1
            onActivated: ImportLauncher.open(ImportTab.Scan)
        }

        Row {
            id: headerButtons
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            HeaderButton {
                objectName: "pinButton"
                visible: Desktop.pinningAvailable
                symbol: bar.pinned ? "pin.fill" : "pin"
                active: bar.pinned
                help: bar.pinned ? "取消置顶" : "置顶窗口"
                // A toggle of one name, checked while pinned: Qt 6.4 has no toggle-button role,
                // and a screen reader speaks a check box's state where a button's goes unsaid.
                Accessible.role: Accessible.CheckBox
                Accessible.name: "置顶窗口"
                Accessible.checkable: true
                Accessible.checked: bar.pinned
                onActivated: bar.pinToggled()
            }
            HeaderButton {
                objectName: "lockButton"
                symbol: "lock.fill"
                help: "立即锁定"
                enabled: !AppState.locked
                opacity: AppState.locked ? 0.3 : 1
                onActivated: AppState.lock()
            }
        }
    }
}
