import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// qmllint disable unqualified
// (Qt 6.4's qmllint does not see this file's ids from inside its delegates and components.)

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

    property bool copied: false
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
            NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
        }
    }
    opacity: dragging ? 0 : 1

    implicitHeight: card.implicitHeight

    function copyCode() {
        if (unsupported)
            return
        AppState.copy(code)
        flash()
    }
    function advanceCounter() {
        AppState.advance(accountId)
        flash()
    }
    // Every copy ends its feedback 1.1 s later, so a second click within that time does not
    // make the first one's feedback last longer.
    property var feedbackEnds: []
    function flash() {
        copied = true
        feedbackEnds.push(Date.now() + 1100)
        if (!copyReset.running)
            scheduleReset()
    }
    function scheduleReset() {
        if (feedbackEnds.length === 0)
            return
        copyReset.interval = Math.max(0, feedbackEnds[0] - Date.now())
        copyReset.start()
    }

    Timer {
        id: copyReset
        onTriggered: {
            row.feedbackEnds.shift()
            row.copied = false
            row.scheduleReset()
        }
    }

    // The copy that follows the pointer while dragging floats higher above the list.
    property bool lifted: false

    // A soft drop shadow: a faint copy of the card one pixel lower.
    Rectangle {
        x: card.x - (row.lifted ? 2 : row.hovering ? 1 : 0.5)
        y: card.y + (row.lifted ? 3 : 1)
        width: card.width + (row.lifted ? 4 : row.hovering ? 2 : 1)
        height: card.height + (row.lifted ? 3 : row.hovering ? 1.5 : 0.5)
        radius: Theme.cardRadius + (row.lifted ? 2 : 1)
        color: Qt.rgba(0, 0, 0, row.lifted ? 0.12 : row.hovering ? 0.06 : 0.035)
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
        Behavior on color { ColorAnimation { duration: row.copied ? 120 : 220; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: row.copied ? 120 : 220; easing.type: Easing.OutQuad } }

        Accessible.role: Accessible.Button
        Accessible.name: row.displayName + "，验证码 " + (row.unsupported ? row.formattedCode : row.code)
        Accessible.description: row.counterBased ? "点按复制；按加号生成下一个" : "点按复制"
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
        FocusRing { targetRadius: Theme.cardRadius }

        // The seconds left, for a screen reader to ask for: a value read when asked, so that
        // nothing is announced as the clock runs.
        ProgressBar {
            objectName: "secondsLeft"
            anchors.fill: parent
            visible: !row.counterBased && !row.unsupported
            from: 0
            to: row.step
            value: row.remaining
            background: null
            contentItem: null
            Accessible.name: "剩余秒数"
            Accessible.ignored: !enabled || !visible
        }

        MouseArea {
            id: cardArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            // The list must not take a drag that moves a card.
            preventStealing: true
            property real pressY: 0
            property bool dragging: false
            property bool dragged: false  // this press became a drag: its release is no click

            onPressed: mouse => {
                pressY = mouse.y
                dragged = false
            }
            onPositionChanged: mouse => {
                if (!pressed || !(mouse.buttons & Qt.LeftButton))
                    return
                if (!dragging && Math.abs(mouse.y - pressY) >= Application.styleHints.startDragDistance) {
                    dragging = true
                    dragged = true
                    row.dragStarted(pressY)
                }
                if (dragging)
                    row.dragMoved(mapToItem(null, mouse.x, mouse.y).y)
            }
            onReleased: finishDrag()
            onCanceled: finishDrag()
            function finishDrag() {
                if (!dragging)
                    return
                dragging = false
                row.dragEnded()
            }
            onClicked: mouse => {
                if (dragged)
                    return
                if (mouse.button === Qt.RightButton) {
                    const at = cardArea.mapToItem(row, mouse.x, mouse.y)
                    row.rowMenu().popup(at.x, at.y)
                } else {
                    row.copyCode()
                }
            }
        }

        HelpTip {
            objectName: "rowHelp"
            shown: row.hovering && !row.dragging && !(row.menu && row.menu.visible)
            text: row.counterBased ? "点按复制验证码；右侧按钮生成下一个" : "点按复制验证码"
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
                Text {
                    id: firstLine
                    objectName: "firstLine"
                    width: parent.width
                    text: row.issuer !== "" ? row.issuer.toUpperCase() : row.label
                    font.pointSize: Theme.pt(9.5)
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.7
                    color: Theme.tertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    // The Latin font's line height for every script, so a Chinese name makes no taller row.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(firstMetrics.height)
                    FontMetrics { id: firstMetrics; font: firstLine.font }
                }
                Text {
                    id: secondLine
                    objectName: "secondLine"
                    width: parent.width
                    topPadding: 1
                    // A blank line still takes its height, so every card is as tall.
                    readonly property string shownText: row.issuer !== "" ? row.label : ""
                    text: shownText !== "" ? shownText : " "
                    opacity: shownText === "" ? 0 : 1
                    font.pointSize: Theme.pt(11)
                    color: Theme.secondary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(secondMetrics.height)
                    FontMetrics { id: secondMetrics; font: secondLine.font }
                }
                Item {
                    id: codeBox
                    width: parent.width
                    height: codeText.implicitHeight + 2
                    clip: true
                    property string value: row.formattedCode
                    property string shownValue: value
                    // The roll's frames, eased out: the new code rises from below into place.
                    readonly property int rollFrames: 6
                    property int rollFrame: rollFrames
                    readonly property real rise: 1 - Math.pow(1 - rollFrame / rollFrames, 3)
                    onValueChanged: {
                        previous.text = shownValue
                        shownValue = value
                        // Out of sight or beside another window the new code just shows: one frame.
                        if (RingClock.active) {
                            rollFrame = 0
                            roll.restart()
                        } else {
                            roll.stop()
                            rollFrame = rollFrames
                        }
                    }
                    Text {
                        id: previous
                        y: 2 - codeBox.rise * codeBox.height
                        // Only there while it leaves, so the once-a-second frames skip it.
                        visible: codeBox.rollFrame < codeBox.rollFrames
                        font: codeText.font
                        color: codeText.color
                    }
                    Text {
                        id: codeText
                        objectName: "codeText"
                        y: 2 + (1 - codeBox.rise) * (codeBox.height - 2)
                        text: codeBox.shownValue
                        font.family: "monospace"
                        font.pointSize: Theme.pt(Theme.codeSize)
                        font.letterSpacing: 0.5
                        color: Theme.primary
                    }
                    // The new code rolls in from below, the old one leaves upwards: 200 ms in
                    // six frames, each a repaint of every code on show, where the animation
                    // driver would take twelve. Opaque text only: fading glyphs take the raster
                    // engine's slow path, which splits every glyph over the GUI thread pool.
                    Timer {
                        id: roll
                        interval: 33
                        repeat: true
                        onTriggered: {
                            if (++codeBox.rollFrame >= codeBox.rollFrames)
                                stop()
                        }
                    }
                }
            }

            Item {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(badge.width, 24)
                height: 24

                Rectangle {
                    id: badge
                    objectName: "copiedBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeRow.implicitWidth + 16
                    height: 22
                    radius: 11
                    color: Theme.accentTint(0.12)
                    visible: opacity > 0
                    opacity: row.copied ? 1 : 0
                    scale: row.copied ? 1 : 0.92
                    Behavior on opacity { NumberAnimation { duration: row.copied ? 120 : 220; easing.type: Easing.OutQuad } }
                    Behavior on scale { NumberAnimation { duration: row.copied ? 120 : 220; easing.type: Easing.OutQuad } }
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon { name: "checkmark"; size: 9; color: Theme.accentText; anchors.verticalCenter: parent.verticalCenter }
                        ReadText {
                            objectName: "copiedText"
                            alert: true
                            text: "已复制"
                            font.pointSize: Theme.pt(10)
                            font.weight: Font.Medium
                            color: Theme.accentText
                        }
                    }
                }

                Loader {
                    id: trailingControl
                    objectName: "trailingControl"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: opacity > 0
                    opacity: row.copied ? 0 : 1
                    scale: row.copied ? 0.92 : 1
                    Behavior on opacity { NumberAnimation { duration: row.copied ? 120 : 220; easing.type: Easing.OutQuad } }
                    sourceComponent: row.counterBased ? advanceButton : timerRing
                }
                Component {
                    id: advanceButton
                    HotpAdvanceButton {
                        objectName: "advanceButton"
                        onActivated: row.advanceCounter()
                    }
                }
                Component {
                    id: timerRing
                    TimerRing {
                        objectName: "timerRing"
                        remaining: row.remaining
                        period: row.step
                        unsupported: row.unsupported
                    }
                }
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
    Component {
        id: rowMenuComponent
        AppMenu {
            objectName: "rowMenu"
            onClosed: {
                if (row.menuFromKeyboard && !AppState.hasDeleteCandidate)
                    card.forceActiveFocus()
                row.menuFromKeyboard = false
            }
            AppMenuItem {
                objectName: "copyItem"
                text: "复制验证码"
                enabled: !row.unsupported
                onTriggered: AppState.copy(row.code)
            }
            AppMenuItem {
                objectName: "advanceItem"
                text: "生成下一个验证码"
                visible: row.counterBased
                onTriggered: row.advanceCounter()
            }
            AppMenuSeparator {}
            AppMenuItem {
                objectName: "deleteItem"
                text: "删除"
                destructive: true
                onTriggered: AppState.requestDelete(row.accountId)
            }
        }
    }
}
