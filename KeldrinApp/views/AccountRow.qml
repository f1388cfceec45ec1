import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// One account as a card: names, the current code, and at the right the countdown ring, the
// advance button or, for a moment after a copy, the "copied" badge.
Item {
    id: row
    required property int index
    // The row's entry in the list model, its roles as properties; a lifted card shows its row's.
    required property var model
    readonly property var accountId: model.accountId
    readonly property string issuer: model.issuer
    readonly property string label: model.label
    readonly property string displayName: model.displayName
    readonly property bool counterBased: model.counterBased
    readonly property string code: model.code
    readonly property string formattedCode: model.formattedCode
    readonly property int remaining: model.remaining
    readonly property int step: model.step
    readonly property bool unsupported: model.unsupported
    // How many rows the list shows, for the row's position.
    property int rowCount: 1

    property alias copied: trailing.copied
    // The card and its trailing control answer a copy quickly and settle back slowly.
    readonly property int feedbackDuration: Theme.feedbackDuration(copied)
    property bool hovering: cardArea.containsMouse
    // Set while the card is dragged to a new place in the list: a lifted copy follows the pointer
    // and the card's own place stays empty.
    readonly property bool dragging: cardArea.dragging
    // The pointer's position in the window while dragging; `grab` is where it holds the card.
    signal dragStarted(real grab)
    // The card took the keyboard focus.
    signal focused()
    function takeFocus() { card.forceActiveFocus() }
    // The row's menu, opened from the keyboard at the card; the focus comes back when it closes.
    property bool menuFromKeyboard: false
    function openMenuFromKeyboard() {
        menuFromKeyboard = true
        rowMenu().popup(12, card.height / 2)
    }
    signal dragMoved(real windowY)
    signal dragEnded()
    // Moves the row aside while another one is dragged past it.
    property real shift: 0
    property bool animateShift: false
    transform: Translate {
        y: row.shift
        Behavior on y {
            enabled: row.animateShift
            NumberAnimation { duration: Theme.slideDuration; easing.type: Easing.OutCubic }
        }
    }
    opacity: dragging ? 0 : 1

    implicitHeight: card.implicitHeight

    function copyCode() {
        if (unsupported)
            return
        AppState.copy(code)
        flash()
        ScreenReader.say("已复制")
    }
    // The next code is read out digit by digit as it comes, with its copy.
    property bool tellsNextCode: false
    onCodeChanged: {
        if (tellsNextCode) {
            tellsNextCode = false
            ScreenReader.say("验证码 " + code.split("").join(" ") + "，已复制")
        }
    }
    function advanceCounter() {
        tellsNextCode = true
        AppState.advance(accountId)
        flash()
    }
    function flash() { trailing.flash() }

    // The copy that follows the pointer while dragging floats higher above the list.
    property bool lifted: false

    // A soft drop shadow: a faint copy of the card one pixel lower.
    Rectangle {
        x: card.x - (row.lifted ? 2 : row.hovering ? 1 : 0.5)
        y: card.y + (row.lifted ? 3 : 1)
        width: card.width + (row.lifted ? 4 : row.hovering ? 2 : 1)
        height: card.height + (row.lifted ? 3 : row.hovering ? 1.5 : 0.5)
        radius: Theme.cardRadius + (row.lifted ? 2 : 1)
        color: Theme.withAlpha(Theme.shadow, row.lifted ? 0.12 : row.hovering ? 0.06 : 0.035)
    }

    Rectangle {
        id: card
        objectName: "card"
        width: row.width
        implicitHeight: content.implicitHeight + 16
        radius: Theme.cardRadius
        // Opaque: accent at 7 % over the window, with nothing of the shadow beneath showing through.
        color: row.copied ? Qt.tint(Theme.canvas, Theme.accentTint(0.07))
                          : row.hovering ? Theme.cardHover : Theme.card
        border.width: 0.8
        border.color: row.copied ? Theme.accentTint(0.65) : Theme.hairline
        Behavior on color { ColorAnimation { duration: row.feedbackDuration; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: row.feedbackDuration; easing.type: Easing.OutQuad } }

        // Read when asked (ListRow), so the clock and a new code say nothing at rest; every code,
        // Steam's letters too, is spelled one character at a time.
        readonly property string spokenName: row.displayName + "，验证码 "
                                             + (row.unsupported ? row.formattedCode : ListRow.digits(row.code))
        readonly property string spokenDescription: ListRow.position(row.index, row.rowCount)
            + (row.counterBased || row.unsupported ? "" : "，剩余 " + row.remaining + " 秒")
            + (row.counterBased ? "。点按复制；按加号生成下一个" : "。点按复制")
        Accessible.role: Accessible.ListItem
        Accessible.onPressAction: row.copyCode()
        Accessible.ignored: !enabled
        // The list moves the focus between its rows; Tab goes past them.
        activeFocusOnTab: false
        onActiveFocusChanged: if (activeFocus) row.focused()
        // The window's menu keys open this row's menu while it has the focus.
        Keys.onShortcutOverride: event => event.accepted = row.opensMenu(event)
        Keys.onPressed: event => {
            const control = event.modifiers & Qt.ControlModifier
            if (row.opensMenu(event)) {
                row.openMenuFromKeyboard()
            } else if (row.counterBased && (event.key === Qt.Key_Plus
                                            || (control && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)))) {
                row.advanceCounter()
            } else if (!control && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                    || event.key === Qt.Key_Space)) {
                row.copyCode()
            } else if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier) {
                AppState.requestDelete(row.accountId)
            } else {
                return
            }
            event.accepted = true
        }
        FocusRing { objectName: "focusRing"; targetRadius: Theme.cardRadius }

        CardDragArea {
            id: cardArea
            anchors.fill: parent
            onCopyRequested: row.copyCode()
            onMenuRequested: (x, y) => {
                const at = cardArea.mapToItem(row, x, y)
                row.rowMenu().popup(at.x, at.y)
            }
            onDragStarted: grab => row.dragStarted(grab)
            onDragMoved: windowY => row.dragMoved(windowY)
            onDragEnded: row.dragEnded()
        }

        Row {
            id: content
            x: 12
            y: 8
            width: card.width - 24
            spacing: 10

            Column {
                id: names
                width: content.width - trailing.width - 10
                anchors.verticalCenter: parent.verticalCenter
                AccountNames {
                    width: parent.width
                    issuer: row.issuer
                    label: row.label
                }
                CodeRoll {
                    width: parent.width
                    value: row.formattedCode
                }
            }

            RowTrailing {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                counterBased: row.counterBased
                remaining: row.remaining
                step: row.step
                unsupported: row.unsupported
                feedbackDuration: row.feedbackDuration
                onAdvanceRequested: row.advanceCounter()
            }
        }
    }

    function opensMenu(event) {
        return event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)
    }
    // Made on first use: most rows never open theirs, and a menu each costs memory all day.
    property AppMenu menu: null
    function rowMenu() {
        if (!menu)
            menu = rowMenuComponent.createObject(row)
        return menu
    }
    // The help text too, the first time the pointer comes over the card.
    property HelpTip help: null
    onHoveringChanged: if (hovering && !help) help = helpComponent.createObject(card)
    // Qt 6.4's qmllint does not see this file's ids from inside a component.
    // qmllint disable unqualified
    Component {
        id: helpComponent
        HelpTip {
            objectName: "rowHelp"
            shown: row.hovering && !row.dragging && !(row.menu && row.menu.visible)
            text: row.counterBased ? "点按复制验证码；右侧按钮生成下一个" : "点按复制验证码"
        }
    }
    Component {
        id: rowMenuComponent
        AccountMenu {
            unsupported: row.unsupported
            counterBased: row.counterBased
            onCopyRequested: AppState.copy(row.code)
            onAdvanceRequested: row.advanceCounter()
            onDeleteRequested: AppState.requestDelete(row.accountId)
            onClosed: {
                if (row.menuFromKeyboard && !AppState.hasDeleteCandidate)
                    card.forceActiveFocus()
                row.menuFromKeyboard = false
            }
        }
    }
    // qmllint enable unqualified
}
