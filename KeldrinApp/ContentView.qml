import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Keldrin

// The window's one view: command bar, content, footer, and the lock overlay over all of it.
Rectangle {
    id: root
    color: Theme.canvas
    property bool pinned: false
    readonly property alias searchField: searchField

    Binding {
        target: RingClock
        property: "active"
        value: !AppState.locked && AppState.accountCount > 0 && root.visible
               && Qt.application.state === Qt.ApplicationActive
    }

    function togglePin() {
        pinned = !pinned
        Desktop.setPinned(root.Window.window, pinned)
    }

    // Dragging the background moves the window; the right button opens the command menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton)
                Desktop.startMove(root.Window.window)
            else
                commandMenu.popup(mouse.x, mouse.y)
        }
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: !AppState.locked
        onActivated: AppState.openImport(ImportTab.Scan)
    }
    Shortcut {
        sequence: "Ctrl+Shift+L"
        enabled: !AppState.locked
        onActivated: AppState.lock()
    }
    // The keyboard's way to the same menu as the right button.
    Shortcut {
        objectName: "menuShortcut"
        sequences: ["Shift+F10", "Menu"]
        enabled: !AppState.isImporting
        onActivated: commandMenu.popup(Theme.hPad, commandBar.height)
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: !AppState.locked && !AppState.isImporting
        onActivated: searchField.forceActiveFocus()
    }

    AppMenu {
        id: commandMenu
        objectName: "commandMenu"
        AppMenuItem {
            objectName: "addItem"
            text: "添加账号…"
            keys: "Ctrl+N"
            enabled: !AppState.locked
            onTriggered: AppState.openImport(ImportTab.Scan)
        }
        AppMenuItem {
            objectName: "lockItem"
            text: "锁定"
            keys: "Ctrl+Shift+L"
            enabled: !AppState.locked
            onTriggered: AppState.lock()
        }
    }

    Column {
        anchors.fill: parent

        // Command bar
        Item {
            id: commandBar
            width: parent.width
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
                    Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }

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
                        placeholderTextColor: Theme.tertiary
                        color: Theme.primary
                        font.pointSize: Theme.pt(12)
                        background: null
                        text: AppState.searchQuery
                        onTextEdited: AppState.searchQuery = text
                        Accessible.name: "搜索"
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
                        Accessible.onPressAction: AppState.searchQuery = ""
                        activeFocusOnTab: true
                        Keys.onSpacePressed: AppState.searchQuery = ""
                        Keys.onReturnPressed: AppState.searchQuery = ""
                        FocusRing { targetRadius: 7 }
                        MouseArea {
                            id: clearArea
                            anchors.fill: parent
                            anchors.margins: -4
                            hoverEnabled: true
                            onClicked: AppState.searchQuery = ""
                        }
                        HelpTip { shown: clearArea.containsMouse; text: "清除" }
                    }
                }

                ImportChip {
                    id: chip
                    objectName: "importChip"
                    enabled: !AppState.locked
                    opacity: AppState.locked ? 0.5 : 1
                    onActivated: AppState.openImport(ImportTab.Scan)
                }

                Row {
                    id: headerButtons
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    HeaderButton {
                        objectName: "pinButton"
                        visible: Desktop.pinningAvailable
                        symbol: root.pinned ? "pin.fill" : "pin"
                        active: root.pinned
                        help: root.pinned ? "取消置顶" : "置顶窗口"
                        onActivated: root.togglePin()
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

        Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }

        // Content: the empty state, the no-results notice, or the list.
        Item {
            id: content
            width: parent.width
            height: parent.height - commandBar.height - 0.6 - (footer.visible ? footer.height : 0)

            EmptyStateView {
                objectName: "emptyState"
                anchors.fill: parent
                visible: AppState.accountCount === 0
            }

            Column {
                objectName: "noResults"
                anchors.centerIn: parent
                width: parent.width
                spacing: 7
                visible: AppState.accountCount > 0 && list.count === 0
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "magnifyingglass"
                    size: 20
                    color: Theme.quaternary
                }
                Text {
                    objectName: "noResultsText"
                    width: parent.width - 2 * Theme.hPad
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "没有匹配 “" + AppState.searchQuery + "” 的账号"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(11.5)
                    color: Theme.secondary
                }
            }

            ListView {
                id: list
                objectName: "accountList"
                anchors.fill: parent
                topMargin: 6 + 2.5
                bottomMargin: 2.5
                spacing: 5
                clip: true
                visible: count > 0
                boundsBehavior: Flickable.StopAtBounds
                model: AppState.filteredAccounts
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                // The row being dragged, the place it would drop to, and how far the rows in
                // between step aside to show that place.
                property int dragFrom: -1
                property int dragTo: -1
                property real dragShift: 0
                property real dragGrab: 0       // where the pointer holds the card
                property real edgeSpeed: 0      // pixels per step while the pointer rests near an edge
                property var lifted: null       // the copy of the card that follows the pointer
                // Rows off screen would keep repainting their rings for nothing, so none are kept;
                // during a drag, rows scrolled away are, so the dragged one stays.
                property bool keepRows: false
                cacheBuffer: keepRows ? 2400 : 0

                function dropIndex() {
                    const point = lifted.mapToItem(list.contentItem, 0, lifted.height / 2)
                    const to = list.indexAt(list.width / 2, point.y)
                    if (to >= 0)
                        return to
                    // Between two cards the row keeps its last place; past the ends it goes there.
                    if (point.y < 0)
                        return 0
                    if (point.y >= list.contentHeight)
                        return list.count - 1
                    return list.dragTo
                }
                function startDrag(row, grab) {
                    dragShift = row.height + spacing
                    dragGrab = grab
                    const at = row.mapToItem(dragLayer, 0, 0)
                    lifted = liftedCard.createObject(dragLayer, { source: row, x: at.x, y: at.y, width: row.width })
                    dragTo = row.index
                    dragFrom = row.index
                    keepRows = true
                }
                function moveDrag(windowY) {
                    if (!lifted)
                        return
                    const y = dragLayer.mapFromItem(null, 0, windowY).y - dragGrab
                    lifted.y = Math.max(-lifted.height / 2, Math.min(dragLayer.height - lifted.height / 2, y))
                    const centre = lifted.y + lifted.height / 2
                    const zone = 40
                    edgeSpeed = centre < zone ? -Math.ceil((zone - centre) / 5)
                              : centre > dragLayer.height - zone ? Math.ceil((centre - dragLayer.height + zone) / 5) : 0
                    dragTo = dropIndex()
                }
                function endDrag() {
                    const from = dragFrom, to = dragTo
                    // The rows that stepped aside are already where the move puts them.
                    dragFrom = -1
                    dragTo = -1
                    edgeSpeed = 0
                    if (lifted) {
                        lifted.destroy()
                        lifted = null
                    }
                    if (from >= 0 && to !== from)
                        AppState.moveRow(from, to)
                    // Only once the list has laid the move out: rows released before lose its place.
                    Qt.callLater(() => list.keepRows = false)
                }

                // Holding a card near the top or bottom edge scrolls the list under it.
                Timer {
                    interval: 16
                    repeat: true
                    running: list.dragFrom >= 0 && list.edgeSpeed !== 0
                    onTriggered: {
                        const top = list.originY - list.topMargin
                        const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
                        list.contentY = Math.max(top, Math.min(bottom, list.contentY + list.edgeSpeed))
                        list.dragTo = list.dropIndex()
                    }
                }

                delegate: AccountRow {
                    id: accountRow
                    x: Theme.hPad
                    width: list.width - 2 * Theme.hPad
                    animateShift: list.dragFrom >= 0
                    shift: {
                        const from = list.dragFrom, to = list.dragTo
                        if (from < 0 || index === from)
                            return 0
                        if (from < to && index > from && index <= to)
                            return -list.dragShift
                        if (from > to && index >= to && index < from)
                            return list.dragShift
                        return 0
                    }
                    onDragStarted: grab => list.startDrag(accountRow, grab)
                    onDragMoved: windowY => list.moveDrag(windowY)
                    onDragEnded: list.endDrag()
                }
            }

            // Above the list: the lifted copy of a dragged card, clipped to the list's area.
            Item {
                id: dragLayer
                anchors.fill: list
                clip: true
                z: 2
            }
            Component {
                id: liftedCard
                AccountRow {
                    property Item source
                    index: source.index
                    accountId: source.accountId
                    issuer: source.issuer
                    label: source.label
                    displayName: source.displayName
                    counterBased: source.counterBased
                    code: source.code
                    formattedCode: source.formattedCode
                    remaining: source.remaining
                    step: source.step
                    unsupported: source.unsupported
                    objectName: "liftedCard"
                    enabled: false
                    hovering: true
                    lifted: true
                }
            }
        }

        Rectangle {
            id: footer
            objectName: "footer"
            visible: !AppState.locked && AppState.accountCount > 0
            width: parent.width
            height: 30
            color: "transparent"
            Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
            Row {
                x: Theme.hPad
                width: parent.width - 2 * Theme.hPad
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Text {
                    id: countText
                    objectName: "countText"
                    text: AppState.accountCount + " 个账号"
                    font.pointSize: Theme.pt(10)
                    color: Theme.tertiary
                }
                Item {
                    width: parent.width - countText.width - protectionIcon.width - protectionText.width - 15
                    height: 1
                }
                Icon {
                    id: protectionIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: AppState.touchIDAvailable ? "touchid" : "lock.fill"
                    size: 9.5
                    color: Theme.tertiary
                }
                Text {
                    id: protectionText
                    text: AppState.touchIDAvailable ? "指纹保护" : "设备密码保护"
                    font.pointSize: Theme.pt(10)
                    color: Theme.tertiary
                }
            }
        }
    }

    Loader {
        id: lockLayer
        objectName: "lockLayer"
        anchors.fill: parent
        z: 10
        active: AppState.locked || opacity > 0
        opacity: AppState.locked ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        sourceComponent: LockOverlay {}
    }

    // The import sheet holds the keyboard while it is up: it takes the focus from whatever had it,
    // Tab stays inside it, and closing it gives the focus back.
    Popup {
        id: importSheet
        objectName: "importSheet"
        parent: root
        z: 20
        x: 0
        y: 0
        width: root.width
        height: root.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: AppState.isImporting
        background: null
        property Item returnFocus: null
        onAboutToShow: returnFocus = root.Window.activeFocusItem
        onClosed: {
            if (returnFocus)
                returnFocus.forceActiveFocus()
            returnFocus = null
        }
        contentItem: Loader {
            focus: true
            active: AppState.isImporting
            source: "ImportSheet.qml"
        }
    }

    AlertDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "删除这个账号？"
        message: "「" + AppState.deleteCandidateName + "」删除后需要重新导入才能恢复。"
        visible: AppState.hasDeleteCandidate
        onClosed: AppState.cancelDelete()
        SheetButton {
            objectName: "cancelDelete"
            Layout.fillWidth: true
            text: "取消"
            onClicked: deleteDialog.close()
        }
        SheetButton {
            objectName: "confirmDelete"
            Layout.fillWidth: true
            text: "删除"
            destructive: true
            onClicked: {
                AppState.confirmDelete()
                deleteDialog.close()
            }
        }
    }

    AlertDialog {
        id: errorDialog
        objectName: "errorDialog"
        z: 30
        title: "出错了"
        message: AppState.errorMessage
        visible: AppState.errorMessage !== ""
        onClosed: AppState.errorMessage = ""
        SheetButton {
            objectName: "dismissError"
            Layout.fillWidth: true
            text: "好"
            prominent: true
            onClicked: errorDialog.close()
        }
    }
}
