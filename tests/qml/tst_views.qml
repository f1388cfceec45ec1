import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Keldrin

TestCase {
    id: test
    name: "Views"
    width: 420
    height: 600
    when: windowShown
    visible: true

    Component { id: contentView; ContentView { width: 420; height: 600 } }
    Component { id: timerRing; TimerRing { period: 30 } }
    Component {
        id: accountRow
        AccountRow { width: 388; index: 0 }
    }
    function createRow(issuer, label) {
        return createTemporaryObject(accountRow, test, { model: {
            accountId: "", issuer: issuer, label: label, displayName: issuer, counterBased: false,
            code: "123456", formattedCode: "123 456", remaining: 20, step: 0, unsupported: false } })
    }

    property var view: null

    // The notices read out to a screen reader, and what they said, as "role name".
    property var heard: []
    function heardNames() { return heard.map(item => Fixture.accessibleRole(item) + " " + Fixture.accessibleName(item)) }
    // Every message told to a screen reader, as its text.
    property var told: []
    Connections {
        target: ScreenReader
        function onAnnounced(item) { test.heard.push(item) }
        function onSaid(text) { test.told.push(text) }
    }

    function init() {
        test.heard = []
        test.told = []
        Fixture.answerPrompts = true
        Fixture.clearClipboard()
        AppState.lock()
        AppState.searchQuery = ""
        Theme.dark = false
    }

    function cleanup() {
        Fixture.breakAuthentication(false)
        if (AppState.authPrompt.asking)
            AppState.authPrompt.cancel()
        view = null
        AppState.lock()
    }

    // Stores `set`, shows the window and lets the overlay's own prompt unlock it.
    function open(set) {
        verify(Fixture.store(set))
        // One window holds one view: two would make every shortcut ambiguous.
        if (view)
            view.destroy()
        view = createTemporaryObject(contentView, test)
        verify(view)
        tryVerify(() => !AppState.locked && !AppState.busy, 10000, "unlocks by itself after the prompt")
        tryVerify(() => !find("lockLayer").active, 2000, "the overlay fades out")
        test.told = []
    }

    // The import sheet is a popup: its items lie outside the view's own tree of items.
    function find(name) {
        const found = findChild(view, name)
        if (found)
            return found
        const sheet = findChild(view, "importSheetRoot")
        return sheet ? findChild(sheet, name) : null
    }

    // Whether the named item is on show; the menu and the alerts exist only once first wanted.
    function shown(name) {
        const found = find(name)
        return found !== null && found.visible
    }

    function row(index) { return find("accountList").itemAtIndex(index) }

    function rowNamed(first) {
        const list = find("accountList")
        for (let i = 0; i < list.count; ++i) {
            const r = list.itemAtIndex(i)
            if (r && findChild(r, "firstLine").text === first)
                return r
        }
        return null
    }

    function test_lockedOverlayAndBusyFace() {
        Fixture.answerPrompts = false
        verify(Fixture.store("list"))
        view = createTemporaryObject(contentView, test)
        verify(find("lockLayer").active)
        // The lock screen is drawn first; what lies behind it is made right after, the prompt's
        // card only once the system asks.
        compare(find("footer"), null)
        compare(find("authPrompt"), null)
        tryVerify(() => find("footer") !== null, 2000, "the list is made after the first frame")
        compare(find("footer").visible, false)
        compare(find("footnote").text, "验证码的密钥保存在系统密钥环中，解锁后才会显示")
        compare(find("subtitle").text, "输入设备密码后显示验证码")
        view.commandMenu()
        compare(find("addItem").enabled, false)
        compare(find("lockItem").enabled, false)
        compare(find("lockButton").opacity, 0.3)
        compare(find("importChip").opacity, 0.5)
        // Nothing behind the lock screen can be reached, the pin button neither.
        compare(find("pinButton").enabled, false)

        // The overlay asks by itself; while the question is open the button is busy.
        tryVerify(() => AppState.authPrompt.asking, 5000)
        const button = find("unlockButton")
        compare(AppState.busy, true)
        compare(button.enabled, false)
        compare(findChild(button, "label").text, "验证中…")
        verify(findChild(button, "spinner").visible)
        const field = find("passwordField")
        verify(field.visible)
        compare(field.echoMode, TextInput.Password)

        // Cancelling returns to the idle face and does not ask again by itself.
        mouseClick(find("cancelButton"))
        tryVerify(() => !AppState.busy, 5000)
        compare(findChild(button, "label").text, "解锁")
        verify(!findChild(button, "spinner").visible)
        verify(button.enabled)
        wait(300)
        verify(!AppState.authPrompt.active)
        compare(AppState.locked, true)

        // A wrong password keeps it locked and clears the field; the right one unlocks.
        mouseClick(button)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        field.text = "wrong"
        keyClick(Qt.Key_Return)
        compare(field.text, "")
        // The prompt stays, says why and shakes; the field is empty for the next try.
        tryVerify(() => find("notice").text === "密码错误，请重试", 5000)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        verify(find("authPrompt").visible)
        compare(field.text, "")
        compare(AppState.locked, true)
        Fixture.answerPrompts = true
        field.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        tryVerify(() => !AppState.busy, 5000)
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.locked, 10000, "Return unlocks")
    }

    function test_lockOverlayByKeyboardAndScreenReader() {
        Fixture.answerPrompts = false
        verify(Fixture.store("list"))
        view = createTemporaryObject(contentView, test)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        // Tab goes from the password field to the cancel button; Space presses it.
        const field = find("passwordField")
        const cancel = find("cancelButton")
        field.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(cancel.activeFocus)
        keyClick(Qt.Key_Space)
        tryVerify(() => !AppState.busy, 5000)
        compare(AppState.locked, true)

        const unlock = find("unlockButton")
        compare(Fixture.accessibleName(unlock), "解锁")
        verify(Fixture.accessiblePress(unlock))
        tryVerify(() => AppState.authPrompt.asking, 5000)
        compare(Fixture.accessibleName(cancel), "取消")
        verify(Fixture.accessiblePress(cancel))
        tryVerify(() => !AppState.busy, 5000)

        Fixture.answerPrompts = true
        unlock.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.locked, 10000, "the focused button unlocks")
    }

    function test_contentSwitchAndFooter() {
        open("none")
        verify(find("emptyState").visible)
        verify(!find("noResults").visible)
        verify(!find("accountList").visible)
        verify(!find("footer").visible)

        AppState.lock()
        open("list")
        verify(!find("emptyState").visible)
        verify(find("accountList").visible)
        verify(find("footer").visible)
        compare(find("countText").text, "4 个账号")
        view.commandMenu()
        compare(find("addItem").enabled, true)
        compare(find("lockItem").enabled, true)

        // Typing a query that matches nothing; the footer keeps the total.
        find("searchField").forceActiveFocus()
        keyClick(Qt.Key_Z)
        keyClick(Qt.Key_Q)
        compare(AppState.searchQuery, "zq")
        tryVerify(() => find("noResults").visible, 1000)
        verify(!find("accountList").visible)
        compare(find("noResultsText").text, "没有匹配 “zq” 的账号")
        verify(find("footer").visible)
        compare(find("countText").text, "4 个账号")

        // The clear button empties the query and shows every account again.
        const clear = find("clearButton")
        verify(clear.visible)
        mouseClick(clear)
        compare(AppState.searchQuery, "")
        verify(!clear.visible)
        tryCompare(find("accountList"), "count", 4, 1000)
        // From the keyboard too, and the keyboard lands back in the field.
        keyClick(Qt.Key_Z)
        verify(clear.visible)
        clear.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(AppState.searchQuery, "")
        verify(find("searchField").activeFocus, "the search field has the keyboard after 清除")

        // Locking from the keyboard, even with the focus in the search field, hides the footer and disables the commands.
        verify(find("searchField").activeFocus)
        keySequence("Ctrl+Shift+L")
        compare(AppState.locked, true)
        verify(!find("footer").visible)
        view.commandMenu()
        compare(find("addItem").enabled, false)
        compare(find("lockItem").enabled, false)
    }

    function test_ctrlFFocusesSearch() {
        open("list")
        const field = find("searchField")
        verify(!field.activeFocus)
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(field.activeFocus)
    }

    function test_rowLines() {
        open("list")
        const github = rowNamed("GITHUB")
        verify(github)
        compare(findChild(github, "secondLine").text, "alice@example.com")
        compare(findChild(github, "secondLine").opacity, 1)
        const bare = rowNamed("carol@mail.test")
        verify(bare, "a label without issuer keeps its case on the first line")
        compare(findChild(bare, "secondLine").opacity, 0)
        compare(findChild(bare, "card").height, findChild(github, "card").height)
    }

    function test_copyPutsBareCodeAndShowsBadge() {
        open("list")
        const github = rowNamed("GITHUB")
        const code = github.code
        verify(/^[0-9]{6}$/.test(code))
        compare(findChild(github, "codeText").text, code.slice(0, 3) + " " + code.slice(3))
        verify(!findChild(github, "copiedBadge").visible)
        mouseClick(findChild(github, "card"))
        compare(Fixture.clipboardText(), code)
        verify(github.copied)
        tryVerify(() => findChild(github, "copiedBadge").opacity === 1, 1000)
        tryVerify(() => !github.copied, 2000, "the badge goes after 1.1 s")
        tryVerify(() => !findChild(github, "copiedBadge").visible, 1000)
        verify(findChild(github, "timerRing").visible)

        // A second click copies again, but the feedback still ends 1.1 s after the first.
        const first = Date.now()
        mouseClick(findChild(github, "card"))
        wait(600)
        mouseClick(findChild(github, "card"))
        verify(github.copied)
        tryVerify(() => !github.copied, 2000)
        const ended = Date.now() - first
        verify(ended >= 1050 && ended < 1500, "ended after " + ended + " ms")
        // The second click's own reset comes later and finds nothing to undo.
        wait(700)
        verify(!github.copied)
    }

    function test_unsupportedRowIgnoresClicks() {
        open("list")
        const broken = rowNamed("BROKEN")
        verify(broken.unsupported)
        compare(findChild(broken, "codeText").text, "– – –")
        compare(findChild(broken, "timerRing").label, "—")
        mouseClick(findChild(broken, "card"))
        compare(Fixture.clipboardText(), "")
        verify(!broken.copied)
        compare(findChild(broken.rowMenu(), "copyItem").enabled, false)
        compare(findChild(rowNamed("GITHUB").rowMenu(), "copyItem").enabled, true)
    }

    function test_counterRow() {
        open("list")
        const acme = rowNamed("ACME")
        verify(acme.counterBased)
        compare(findChild(acme, "trailingControl").item.objectName, "advanceButton")
        compare(findChild(rowNamed("GITHUB"), "trailingControl").item.objectName, "timerRing")
        for (const [item, shown] of [[acme, true], [rowNamed("GITHUB"), false]]) {
            verify(item.menu === null)  // made on first use
            const menu = item.rowMenu()
            menu.open()
            tryVerify(() => menu.opened, 2000)
            compare(findChild(item, "advanceItem").visible, shown)
            menu.close()
            tryVerify(() => !menu.visible, 2000)
        }
        const before = acme.code
        mouseClick(findChild(acme, "advanceButton"))
        tryVerify(() => acme.code !== before, 2000)
        compare(Fixture.clipboardText(), acme.code)
        verify(acme.copied)
    }

    function test_deleteAsksFirst() {
        open("list")
        findChild(rowNamed("ACME").rowMenu(), "deleteItem").triggered()
        verify(AppState.hasDeleteCandidate)
        compare(AppState.accountCount, 4)
        const dialog = find("deleteDialog")
        tryVerify(() => dialog.opened, 2000)
        dialog.reject()
        tryVerify(() => !AppState.hasDeleteCandidate, 2000)
        compare(AppState.accountCount, 4)
    }

    function test_ringColour_data() {
        return [
            { tag: "5 s urgent", remaining: 5, unsupported: false, arc: Theme.orange, label: Theme.orangeText },
            { tag: "6 s calm", remaining: 6, unsupported: false, arc: Theme.accent, label: Theme.secondary },
            { tag: "unsupported", remaining: 3, unsupported: true, arc: Theme.accent, label: Theme.secondary },
        ]
    }

    function test_ringColour(data) {
        const ring = createTemporaryObject(timerRing, test, { remaining: data.remaining, unsupported: data.unsupported })
        compare(ring.urgent, !data.unsupported && data.remaining < 6)
        verify(Qt.colorEqual(ring.arcColor, data.arc))
        verify(Qt.colorEqual(ring.labelColor, data.label))
    }

    function test_ringGlidesToNewValue() {
        RingClock.active = true
        const ring = createTemporaryObject(timerRing, test, { remaining: 15 })
        compare(ring.shown, 0.5)
        ring.remaining = 14
        // It starts from where it was and reaches the new value within a second.
        verify(ring.shown > 14 / 30)
        tryCompare(ring, "shown", 14 / 30, 2000)
        RingClock.active = false
    }

    function firstLines() {
        const list = find("accountList")
        const lines = []
        for (let i = 0; i < list.count; ++i)
            lines.push(findChild(list.itemAtIndex(i), "firstLine").text)
        return lines
    }

    function test_dragReorders_data() {
        return [
            { tag: "down past two", from: 0, over: 2, shifted: [1, 2], order: ["ACME", "carol@mail.test", "GITHUB", "BROKEN"] },
            { tag: "up to the top", from: 3, over: 0, shifted: [0, 1, 2], order: ["BROKEN", "GITHUB", "ACME", "carol@mail.test"] },
            { tag: "back where it was", from: 1, over: 1, shifted: [], order: ["GITHUB", "ACME", "carol@mail.test", "BROKEN"] },
        ]
    }

    function test_dragReorders(data) {
        open("list")
        const list = find("accountList")
        const centre = i => row(i).mapToItem(list, row(i).width / 2, row(i).height / 2)
        const start = centre(data.from)
        const end = centre(data.over)
        const step = row(0).height + list.spacing
        // Out and back in small steps, as a hand moves, so the drag starts even for "back where it was".
        const path = [start.y + 20, start.y + 40, end.y + 40, end.y + 20, end.y]
        mousePress(list, start.x, start.y)
        for (const y of path)
            mouseMove(list, start.x, y, 10, Qt.LeftButton)

        // While dragging, the rows in between step aside to show where it will land.
        for (let i = 0; i < list.count; ++i) {
            if (i === data.from)
                continue
            const expected = !data.shifted.includes(i) ? 0 : data.over > data.from ? -step : step
            compare(row(i).shift, expected, "row " + i)
        }
        compare(firstLines()[0], "GITHUB", "nothing moves before the drop")
        if (data.from === 0) {
            wait(300)  // let the rows finish stepping aside
            shoot("list-dragging")
        }

        mouseRelease(list, start.x, end.y)
        // The list lays the move out before its next frame.
        tryVerify(() => JSON.stringify(firstLines()) === JSON.stringify(data.order), 1000, JSON.stringify(firstLines()))
        for (let i = 0; i < list.count; ++i)
            compare(row(i).shift, 0)
    }

    function test_dragScrollsAtTheEdge() {
        open("long")
        const list = find("accountList")
        verify(list.contentHeight > list.height, "the list is longer than the window")
        const first = row(0)
        const name = findChild(first, "firstLine").text
        const start = first.mapToItem(list, first.width / 2, first.height / 2)
        mousePress(list, start.x, start.y)
        for (const y of [start.y + 20, list.height - 30, list.height - 10])
            mouseMove(list, start.x, y, 10, Qt.LeftButton)
        verify(find("liftedCard").visible, "a lifted copy follows the pointer")
        // Resting near the bottom edge scrolls to the end, and the card would land last.
        tryVerify(() => list.atYEnd, 5000)
        tryCompare(list, "dragTo", 11, 1000)
        mouseRelease(list, start.x, list.height - 10)
        const last = () => list.itemAtIndex(11) ? findChild(list.itemAtIndex(11), "firstLine").text : ""
        tryVerify(() => last() === name, 1000, last() + " is last, not " + name)
        // The view stays at the end, where the card was let go.
        const landed = list.itemAtIndex(11)
        verify(landed.y + landed.height > list.contentY && landed.y < list.contentY + list.height)
        verify(!find("liftedCard"))
    }

    function test_menuFromTheKeyboard() {
        open("list")
        // From the search field: on a row the same keys open the row's menu.
        find("searchField").forceActiveFocus()
        const menu = view.commandMenu()
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        tryVerify(() => menu.opened)
        verify(find("addItem").enabled)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryVerify(() => AppState.isImporting, 1000, "the first item opens the import sheet")
        compare(ImportLauncher.session.tab, ImportTab.Scan)
        AppState.isImporting = false
    }

    function test_pinToggles() {
        open("list")
        const pin = find("pinButton")
        const window = view.Window.window
        compare(pin.symbol, "pin")
        compare(pin.help, "置顶窗口")
        // A screen reader meets a toggle of one name, checked while pinned.
        const node = () => bus().find(n => n.item === pin)
        compare(node().role, 0x2C, "a check box: Qt 6.4 has no toggle button")
        verify(node().checkable && !node().checked)
        mouseClick(pin)
        compare(pin.symbol, "pin.fill")
        compare(pin.help, "取消置顶")
        compare(node().name, "置顶窗口")
        verify(node().checked)
        verify(pin.active)
        verify((window.flags & Qt.WindowStaysOnTopHint) !== 0)
        mouseClick(pin)
        compare(pin.symbol, "pin")
        verify(!pin.active)
        verify((window.flags & Qt.WindowStaysOnTopHint) === 0)
    }

    function test_emptyStateButtonsOpenImport_data() {
        return [
            { tag: "scan", button: "importButton", tab: 0 },
            { tag: "manual", button: "manualButton", tab: 3 },
        ]
    }

    function test_emptyStateButtonsOpenImport(data) {
        open("none")
        mouseClick(find(data.button))
        verify(AppState.isImporting)
        compare(ImportLauncher.session.tab, data.tab)
        AppState.isImporting = false
    }

    function openSheet(tab) {
        ImportLauncher.open(tab)
        verify(AppState.isImporting)
        tryVerify(() => find("importPanel") !== null, 2000)
        waitForRendering(view)
        wait(250)  // the height settles
        return find("importPanel")
    }

    function test_importSheetFitsItsTab_data() {
        return [
            { tag: "scan", tab: ImportTab.Scan, content: "scanContent" },
            { tag: "image", tab: ImportTab.Image, content: "imageContent" },
            { tag: "link", tab: ImportTab.Link, content: "linkContent" },
            { tag: "manual", tab: ImportTab.Manual, content: "manualContent" },
            { tag: "backup", tab: ImportTab.Backup, content: "backupContent" },
        ]
    }
    function test_importSheetFitsItsTab(data) {
        open("none")
        AppState.errorMessage = "left over"
        const panel = openSheet(data.tab)
        compare(AppState.errorMessage, "", "the sheet clears the main window's error")
        compare(panel.width, 400)
        // The body fits the tab: all of it shows, nothing scrolls, and it ends inside the sheet.
        const body = find("importBody")
        const content = find(data.content)
        verify(!body.overflows, "the tab scrolls")
        compare(body.ScrollBar.vertical.policy, ScrollBar.AlwaysOff)
        const bottom = content.mapToItem(panel, 0, content.implicitHeight).y
        verify(bottom <= panel.height, "the tab ends at " + bottom + " of " + panel.height)
        verify(body.y + body.height <= panel.height + 0.5)
        // A banner grows the sheet by its own height and leaves the body as it was.
        const restingHeight = panel.height
        const bodyHeight = body.height
        find("linkContent").session.ingest("not a link")
        const banner = find("errorBanner")
        verify(banner.visible)
        compare(banner.text, "无法识别的格式")
        verify(banner.height > 0)
        tryCompare(panel, "height", restingHeight + banner.height)
        compare(body.height, bodyHeight)
        const bannerBottom = banner.mapToItem(panel, 0, banner.height).y
        verify(Math.abs(bannerBottom - panel.height) < 0.5, "the banner ends at " + bannerBottom)
        keyClick(Qt.Key_Escape)
        verify(!AppState.isImporting)
    }

    function test_importSheetKeepsFieldsAcrossTabs() {
        open("none")
        openSheet(ImportTab.Manual)
        find("issuerField").text = "Acme"
        // Input methods must neither learn nor complete nor capitalise the secret.
        const hints = find("secretField").inputMethodHints
        verify(hints & Qt.ImhSensitiveData)
        verify(hints & Qt.ImhNoPredictiveText)
        verify(hints & Qt.ImhNoAutoUppercase)
        verify(!(find("issuerField").inputMethodHints & Qt.ImhSensitiveData))
        find("secretField").text = "   "
        compare(find("addManual").enabled, false, "blank secret: add is disabled")
        find("secretField").text = "jbsw y3dp"
        compare(find("addManual").enabled, true)

        mouseClick(find("importTab_链接"))
        wait(250)
        const editor = find("linkEditor")
        editor.text = " \n "
        compare(find("importLink").enabled, false, "white space only: import is disabled")
        editor.text = "otpauth://totp/x"
        compare(find("importLink").enabled, true)
        mouseClick(find("importLink"))
        compare(find("errorBanner").text, "缺少 secret")
        compare(editor.text, "otpauth://totp/x", "the link stays for correction")

        mouseClick(find("importTab_手动"))
        wait(250)
        compare(find("issuerField").text, "Acme")
        compare(find("secretField").text, "jbsw y3dp")
        verify(!find("errorBanner"), "the error went with the tab it was about")
        mouseClick(find("addManual"))
        compare(find("statusBanner").text, "已添加 1 个账号")
        tryVerify(() => !AppState.isImporting, 5000, "closes after a success")
        compare(AppState.accountCount, 1)
    }

    function test_chooserThroughThePortal() {
        open("none")
        const files = Fixture.qrFiles(["otpauth://totp/Portal:one?secret=JBSWY3DPEHPK3PXP&issuer=Portal",
                                       "otpauth://totp/Portal:two?secret=GEZDGNBVGY3TQOJQ&issuer=Portal"])
        compare(files.length, 2)
        verify(Fixture.startPortal(files))
        openSheet(ImportTab.Image)
        mouseClick(find("chooseImages"))
        compare(Fixture.portalRequest(),
                "OpenFile title=选择图片 multiple=true filters=图片:image/png,image/jpeg,image/heic,image/heif,image/tiff,image/gif,image/bmp,image/*")
        // Both chosen files reach the import, in one go.
        tryCompare(AppState, "accountCount", 2, 5000)
        verify(!find("fallbackDialog").active, "the desktop's chooser answered: no dialog of our own")
        tryVerify(() => !AppState.isImporting, 5000)
        Fixture.stopPortal()
    }

    function test_chooserFallsBackWithoutPortal() {
        open("none")
        openSheet(ImportTab.Image)
        mouseClick(find("chooseImages"))
        const fallback = find("fallbackDialog")
        tryVerify(() => fallback.item !== null && fallback.item.visible, 5000, "Qt's own dialog is offered")
        compare(fallback.item.title, "选择图片")
        compare(fallback.item.fileMode, 1, "several files")
        verify(!find("errorBanner"))
        fallback.item.reject()
        tryVerify(() => !fallback.item.visible, 2000)
        verify(AppState.isImporting, "the sheet is still there")
        verify(find("chooseImages").enabled)
    }

    // Opens a backup on the sheet's file tab and waits for its first step.
    function openBackup(url) {
        const backup = find("backupContent").backup
        backup.open(url)
        tryVerify(() => backup.stage !== BackupImport.Reading, 10000)
        wait(250)  // the height settles
        return backup
    }

    // Every part of `item` lies inside the sheet, whatever the window's width.
    function fitsThePanel(item) {
        const panel = find("importPanel")
        const box = item.mapToItem(panel, 0, 0)
        return box.x >= 0 && box.x + item.width <= panel.width + 0.5
    }

    function test_backupFile_data() {
        return [ { tag: "420 wide", width: 420 }, { tag: "380 wide", width: 380 } ]
    }
    function test_backupFile(data) {
        open("none")
        view.width = data.width
        openSheet(ImportTab.Backup)
        verify(find("chooseBackup").visible)
        const backup = openBackup(Fixture.backupFixture("twofas-encrypted.2fas"))
        compare(backup.stage, BackupImport.NeedsPassword)
        compare(find("backupFile").text, "2FAS 备份 · twofas-encrypted.2fas")
        const field = findChild(find("backupPassword"), "input")
        verify(field.activeFocus, "the password field takes the keyboard")
        compare(field.echoMode, TextInput.Password)
        verify(field.inputMethodHints & Qt.ImhSensitiveData)
        compare(find("unlockBackup").enabled, false, "nothing typed: nothing to unlock")

        keyClick("x")
        keyClick(Qt.Key_Return)
        tryVerify(() => backup.stage === BackupImport.NeedsPassword, 10000)
        compare(find("errorBanner").text, "密码不正确，请重试")
        tryVerify(() => told.includes("密码不正确，请重试"), 1000, told.join("|"))
        compare(field.text, "", "the wrong password is gone")
        verify(field.activeFocus)

        for (const c of "kd-test-passwort-1")
            keyClick(c)
        // Pressed without returning to the event loop, so the result cannot have come back yet.
        find("unlockBackup").clicked()
        verify(find("decrypting").visible, "progress shows while the key is derived")
        tryVerify(() => backup.stage === BackupImport.Preview, 10000)
        wait(250)
        verify(!find("errorBanner"), "the error clears")
        compare(find("backupFound").text, "找到 6 个账号")
        // What the file holds is told as the preview opens, once.
        compare(told.filter(t => t === "找到 6 个账号").length, 1, told.join("|"))
        compare(find("backupSkippedTitle").text, "5 个无法导入")
        const names = find("backupNames")
        verify(names.visible && names.height > 0)
        compare(find("importBackup").text, "导入 6 个账号")
        for (const name of ["backupFound", "backupNames", "backupSkipped", "importBackup", "otherBackup"])
            verify(fitsThePanel(find(name)), name + " fits the sheet at " + data.width)
        compare(AppState.accountCount, 0, "nothing added before the button")

        keyClick(Qt.Key_Return)
        compare(find("statusBanner").text, "已导入 6 个账号")
        tryVerify(() => !AppState.isImporting, 5000, "closes after the import")
        compare(AppState.accountCount, 6)
        view.width = 420
    }

    // An encrypted file that will not open is no dead end; one already imported brings nothing twice.
    function test_backupAnotherFileAndWhatIsThere() {
        open("none")
        openSheet(ImportTab.Backup)
        const backup = openBackup(Fixture.backupFixture("andotp-encrypted.json.aes"))
        compare(backup.stage, BackupImport.NeedsPassword)
        const other = find("otherSealedBackup")
        verify(other.visible && other.enabled)
        compare(other.text, "选择其他文件…")
        verify(fitsThePanel(other))

        openBackup(Fixture.backupFixture("links.txt"))
        compare(backup.stage, BackupImport.Preview)
        const found = backup.names.length
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.isImporting, 5000)
        compare(AppState.accountCount, found)

        openSheet(ImportTab.Backup)
        openBackup(Fixture.backupFixture("links.txt"))
        compare(find("backupFound").text, "找到 " + found + " 个账号，" + found + " 个已存在")
        verify(!find("importBackup").visible, "nothing new: no import button")
        const names = find("backupNames")
        const line = findChild(names, "backupNote0")
        verify(line && line.visible)
        compare(line.text, "已存在")
        shoot("backup-already-present")
    }

    // The lock shortcut reaches past every layer; the layer goes with the lock.
    function test_lockFromAnyLayer_data() {
        return [ { tag: "import sheet" }, { tag: "backup preview" }, { tag: "delete alert" }, { tag: "error alert" },
                 { tag: "command menu" } ]
    }
    function test_lockFromAnyLayer(data) {
        open("list")
        if (data.tag === "import sheet") {
            openSheet(ImportTab.Link)
        } else if (data.tag === "backup preview") {
            openSheet(ImportTab.Backup)
            openBackup(Fixture.backupFixture("links.txt"))
        } else if (data.tag === "delete alert") {
            findChild(rowNamed("ACME").rowMenu(), "deleteItem").triggered()
            tryVerify(() => find("deleteDialog").opened, 2000)
        } else if (data.tag === "error alert") {
            AppState.errorMessage = "钥匙串错误 (-2070)"
            tryVerify(() => find("errorDialog").opened, 2000)
        } else {
            view.forceActiveFocus()
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            tryVerify(() => find("commandMenu").opened, 2000)
        }
        keyClick(Qt.Key_L, Qt.ControlModifier | Qt.ShiftModifier)
        tryVerify(() => AppState.locked, 2000, "locks from the " + data.tag)
        compare(told.filter(t => t === "Keldrin 已锁定").length, 1, "the lock is told once")
        compare(AppState.isImporting, false)
        compare(AppState.hasDeleteCandidate, false)
        compare(AppState.errorMessage, "")
        tryVerify(() => find("importPanel") === null, 2000)
        tryVerify(() => !shown("deleteDialog") && !shown("errorDialog"), 2000)
    }

    function test_backupOfSkippedEntriesOnly() {
        open("none")
        openSheet(ImportTab.Backup)
        openBackup(Fixture.textFile("steam.txt", "otpauth://steam/Steam:gamer?secret=JBSW1\n"))
        compare(find("backupFound").text, "找到 0 个账号")
        compare(find("backupSkippedTitle").text, "1 个无法导入")
        verify(!find("importBackup").visible, "nothing to import: no import button")
        verify(find("otherBackup").visible)
    }

    function test_backupNotReadable() {
        open("none")
        openSheet(ImportTab.Backup)
        openBackup(Fixture.backupFixture("not-a-backup.json"))
        compare(find("errorBanner").text, "无法识别此文件的格式")
        verify(find("chooseBackup").visible)
        openBackup(Fixture.backupFixture("aegis-encrypted-truncated.json"))
        compare(find("errorBanner").text, "备份文件已损坏，无法读取")
    }

    function test_backupChosenThroughThePortal() {
        open("none")
        verify(Fixture.startPortal([Fixture.backupFixture("andotp-plain.json").toString()]))
        openSheet(ImportTab.Backup)
        mouseClick(find("chooseBackup"))
        compare(Fixture.portalRequest(),
                "OpenFile title=选择备份文件 multiple=false filters=备份文件:glob *.json,glob *.2fas,glob *.aes,glob *.txt,glob *.bin,glob *.authpro;所有文件:glob *")
        tryVerify(() => find("backupContent").backup.stage === BackupImport.Preview, 10000)
        compare(find("backupFile").text, "andOTP 备份 · andotp-plain.json")
        Fixture.stopPortal()
    }

    function inside(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    function test_sheetOwnsTheKeyboard() {
        open("none")
        const field = find("searchField")
        field.forceActiveFocus()
        keyClick(Qt.Key_Z)
        compare(AppState.searchQuery, "z")
        keySequence("Ctrl+N")
        tryVerify(() => find("importPanel") !== null, 2000)
        verify(!field.activeFocus, "opening takes the keyboard from the search field")
        verify(inside(view.Window.activeFocusItem, find("importSheetRoot")))
        keySequence("Ctrl+F")
        verify(!field.activeFocus, "Ctrl+F does not reach behind the sheet")

        mouseClick(find("importTab_链接"))
        Fixture.setClipboardText("otpauth://totp/Paste:me?secret=JBSWY3DPEHPK3PXP&issuer=Paste")
        keySequence("Ctrl+V")
        compare(find("searchField").text, "", "nothing went into the search field, and the search that hid the new account went")
        compare(AppState.accountCount, 1, "the link on the clipboard is imported")
        tryVerify(() => !AppState.isImporting, 5000)
        tryVerify(() => focusedRow() === 0, 1000, "the first account of an empty list takes the keyboard")
    }

    function test_tabStaysInTheSheet() {
        open("none")
        find("searchField").forceActiveFocus()
        openSheet(ImportTab.Manual)
        const sheet = find("importSheetRoot")
        const order = []
        for (let i = 0; i < 14; ++i) {
            keyClick(Qt.Key_Tab)
            const item = view.Window.activeFocusItem
            verify(inside(item, sheet), "Tab " + (i + 1) + " left the sheet for " + item)
            order.push(item)
        }
        // Every control comes round again, the fields in reading order.
        const fields = ["issuerField", "accountField", "secretField"].map(n => order.indexOf(findChild(find(n), "input")))
        verify(fields[0] >= 0 && fields[0] < fields[1] && fields[1] < fields[2], order.map(i => i.objectName + "/" + i).join(" "))
        const first = order[0]
        verify(order.indexOf(first, 1) > 0, "the cycle comes back to its start")
        verify(order.indexOf(find("importClose")) >= 0)
        // The tabs are one Tab stop, on the chosen tab; the arrows move between them.
        verify(order.indexOf(find("importTab_手动")) >= 0)
        verify(order.indexOf(find("importTab_链接")) < 0, "one Tab stop for the tab list")
        find("importTab_手动").forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(find("linkContent").session.tab, ImportTab.Link)
        verify(find("importTab_链接").activeFocus)
        compare(find("importTab_链接").Accessible.selected, true)
        compare(find("importTab_手动").Accessible.selected, false)
        const tabList = bus().find(n => n.role === 0x3C)
        verify(tabList && tabList.name === "添加方式", "the tabs are one named tab list")
        keyClick(Qt.Key_Right)
        compare(find("linkContent").session.tab, ImportTab.Manual)
        // Backwards too.
        keyClick(Qt.Key_Backtab)
        verify(inside(view.Window.activeFocusItem, sheet))
        keyClick(Qt.Key_Escape)
        verify(!AppState.isImporting, "Escape closes the sheet")
        tryVerify(() => find("searchField").activeFocus, 1000)
    }

    function test_returnActsOnTheSheet() {
        open("none")
        openSheet(ImportTab.Manual)
        find("secretField").text = "JBSWY3DPEHPK3PXP"
        keyClick(Qt.Key_Return)
        compare(AppState.accountCount, 1, "Return adds from the sheet itself")
        compare(find("statusBanner").text, "已添加 1 个账号")
        tryVerify(() => !AppState.isImporting, 5000)
        // From a field, once only.
        openSheet(ImportTab.Manual)
        find("issuerField").text = "Once"
        find("secretField").text = "GEZDGNBVGY3TQOJQ"
        findChild(find("secretField"), "input").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(AppState.accountCount, 2)
        compare(find("statusBanner").text, "已添加 1 个账号")
        verify(!find("errorBanner"), "not added a second time")
        tryVerify(() => !AppState.isImporting, 5000)
    }

    function test_tabStaysInTheAlert() {
        open("list")
        AppState.requestDelete(row(1).accountId)
        const dialog = find("deleteDialog")
        tryVerify(() => dialog.opened)
        const seen = []
        for (let i = 0; i < 4; ++i) {
            keyClick(Qt.Key_Tab)
            seen.push(view.Window.activeFocusItem.objectName)
        }
        // It opened on the safe button.
        compare(seen, ["confirmDelete", "cancelDelete", "confirmDelete", "cancelDelete"])
        keyClick(Qt.Key_Escape)
        tryVerify(() => !dialog.visible)
        compare(AppState.accountCount, 4)
    }

    function test_accessiblePress_data() {
        const button = 0x2B, pageTab = 0x25
        return [
            { tag: "导入链接", tab: ImportTab.Link, item: "importLink", role: button },
            { tag: "添加", tab: ImportTab.Manual, item: "addManual", role: button },
            { tag: "选择图片…", tab: ImportTab.Image, item: "chooseImages", role: button },
            { tag: "关闭", tab: ImportTab.Scan, item: "importClose", role: button },
            { tag: "链接", tab: ImportTab.Manual, item: "importTab_链接", role: pageTab },
        ]
    }

    function test_accessiblePress(data) {
        open("none")
        openSheet(data.tab)
        if (data.item === "importLink")
            find("linkEditor").text = "otpauth://totp/Reader:one?secret=JBSWY3DPEHPK3PXP&issuer=Reader"
        if (data.item === "addManual")
            find("secretField").text = "JBSWY3DPEHPK3PXP"
        const item = find(data.item)
        compare(Fixture.accessibleName(item), data.tag)
        compare(Fixture.accessibleRole(item), data.role)
        verify(Fixture.accessiblePress(item))
        switch (data.item) {
        case "importLink":
        case "addManual":
            compare(AppState.accountCount, 1)
            tryVerify(() => !AppState.isImporting, 5000)
            break
        case "chooseImages":
            tryVerify(() => find("fallbackDialog").item && find("fallbackDialog").item.visible, 5000)
            find("fallbackDialog").item.reject()
            break
        case "importClose":
            verify(!AppState.isImporting)
            break
        default:
            compare(find("linkContent").session.tab, ImportTab.Link)
        }
        AppState.isImporting = false
    }

    function test_accessiblePressOnTheWindowsControls() {
        open("list")
        // The alert's button, and the alert itself announced with its text.
        AppState.errorMessage = "写入失败"
        tryVerify(() => find("errorDialog").opened)
        const message = find("errorDialog").contentItem
        compare(Fixture.accessibleRole(message), 0x08, "an alert")
        compare(Fixture.accessibleName(message), "出错了")
        verify(Fixture.accessiblePress(find("dismissError")))
        tryCompare(AppState, "errorMessage", "")
        tryVerify(() => !find("errorDialog").visible)
        // The command bar and a card.
        verify(Fixture.accessiblePress(find("pinButton")))
        verify(view.pinned)
        verify(Fixture.accessiblePress(find("pinButton")))
        const card = findChild(rowNamed("GITHUB"), "card")
        verify(Fixture.accessibleName(card).startsWith("GitHub"))
        verify(Fixture.accessiblePress(card))
        compare(Fixture.clipboardText(), rowNamed("GITHUB").code)
        verify(Fixture.accessiblePress(find("importChip")))
        verify(AppState.isImporting)
        AppState.isImporting = false
        view.commandMenu()
        verify(Fixture.accessiblePress(find("addItem")))
        verify(AppState.isImporting)
        AppState.isImporting = false
        AppState.lock()
        open("none")
        verify(Fixture.accessiblePress(find("manualButton")))
        compare(ImportLauncher.session.tab, ImportTab.Manual)
        verify(AppState.isImporting)
        AppState.isImporting = false
    }

    // A failed import closes the sheet and raises the alert, in either order: the keyboard stays on
    // the alert, and Return dismisses it.
    function test_alertKeepsTheKeyboardOverAClosingSheet_data() {
        return [{ tag: "sheet closes after", alertFirst: true }, { tag: "sheet closes first", alertFirst: false }]
    }
    function test_alertKeepsTheKeyboardOverAClosingSheet(data) {
        open("list")
        openSheet(ImportTab.Link)
        if (data.alertFirst) {
            AppState.errorMessage = "写入失败"
            tryVerify(() => find("errorDialog").opened)
            AppState.isImporting = false
        } else {
            AppState.isImporting = false
            AppState.errorMessage = "写入失败"
            tryVerify(() => find("errorDialog").opened)
        }
        wait(300)  // past the sheet's exit and whatever it hands the keyboard to
        verify(find("dismissError").activeFocus, "the alert holds the keyboard")
        keyClick(Qt.Key_Return)
        tryVerify(() => !find("errorDialog").visible)
        compare(AppState.errorMessage, "")
    }

    function test_bannerIsAnnounced() {
        open("none")
        openSheet(ImportTab.Link)
        find("linkContent").session.ingest("not a link")
        const banner = find("errorBanner")
        compare(Fixture.accessibleRole(banner), 0x08)
        compare(Fixture.accessibleName(banner), "无法识别的格式")
        AppState.isImporting = false
    }

    function test_alertClearsHoverAndHelp() {
        open("list")
        const advance = findChild(rowNamed("ACME"), "advanceButton")
        const help = findChild(advance, "advanceHelp")
        mouseMove(advance, 12, 12)
        tryVerify(() => advance.hovering)
        tryVerify(() => help.visible, 2000)
        // As when advancing fails: the alert comes up under the still pointer.
        mouseClick(advance, 12, 12)
        AppState.errorMessage = "写入失败"
        tryVerify(() => find("errorDialog").opened)
        tryVerify(() => !advance.hovering, 1000, "the alert takes the hover")
        verify(!help.visible)
        mouseMove(find("dismissError"), 10, 10)
        mouseClick(find("dismissError"))
        tryVerify(() => !find("errorDialog").visible)
        wait(900)
        verify(!advance.hovering, "no hover left behind once the pointer is elsewhere")
        verify(!help.visible, "no help text left behind")
        // The sheet takes it the same way.
        mouseMove(advance, 12, 12)
        tryVerify(() => advance.hovering)
        openSheet(ImportTab.Link)
        tryVerify(() => !advance.hovering, 1000)
        wait(800)
        verify(!help.visible)
        AppState.isImporting = false
    }

    function test_sheetWidthFollowsNarrowWindow_data() {
        return [ { tag: "380", width: 380, panel: 364 }, { tag: "420", width: 420, panel: 400 } ]
    }

    function test_sheetWidthFollowsNarrowWindow(data) {
        open("none")
        view.width = data.width
        const panel = openSheet(ImportTab.Link)
        compare(panel.width, data.panel)
        const left = panel.mapToItem(view, 0, 0).x
        verify(left >= 8 && left + panel.width <= data.width - 8, "left " + left)
        AppState.isImporting = false
        view.width = 420
    }

    function test_manualOverflowScrolls() {
        open("none")
        const panel = openSheet(ImportTab.Manual)
        const restingHeight = panel.height
        const body = find("importBody")
        compare(body.ScrollBar.vertical.policy, ScrollBar.AlwaysOff, "nothing to scroll while closed")
        find("advancedToggle").forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(() => body.overflows, 1000)
        compare(panel.height, restingHeight, "the sheet keeps its height")
        compare(body.ScrollBar.vertical.policy, ScrollBar.AlwaysOn)
        verify(body.ScrollBar.vertical.visible)
        // Scrolled to the end, the add button is inside the sheet.
        body.ScrollBar.vertical.position = 1 - body.ScrollBar.vertical.size
        wait(50)
        const add = find("addManual")
        const bottom = add.mapToItem(body, 0, add.height).y
        verify(bottom <= body.height, "add button ends at " + bottom + " of " + body.height)
        // Reaching it with the keyboard from the top scrolls it into view too.
        body.ScrollBar.vertical.position = 0
        find("secretField").text = "JBSWY3DPEHPK3PXP"
        findChild(find("secretField"), "input").forceActiveFocus()
        for (let i = 0; i < 10 && !add.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(add.activeFocus, "Tab reaches the add button")
        const shown = add.mapToItem(body, 0, add.height).y
        verify(shown <= body.height && shown > 0, "add button ends at " + shown + " of " + body.height)
        AppState.isImporting = false
    }

    function test_copiedTintIsOpaque() {
        for (const dark of [false, true]) {
            Theme.dark = dark
            const row = createRow("GitHub", "alice")
            row.copied = true
            const card = findChild(row, "card")
            tryVerify(() => card.color.a === 1, 1000)
            const a = Theme.accent, c = Theme.canvas
            const expect = Qt.rgba(c.r + (a.r - c.r) * 0.07, c.g + (a.g - c.g) * 0.07, c.b + (a.b - c.b) * 0.07, 1)
            tryVerify(() => Math.abs(card.color.r - expect.r) < 0.01 && Math.abs(card.color.g - expect.g) < 0.01
                            && Math.abs(card.color.b - expect.b) < 0.01, 1000, card.color + " vs " + expect)
        }
    }

    function test_rowHeightWhateverTheScript() {
        const latin = createRow("GitHub", "alice@example.com")
        const chinese = createRow("微信", "张三的账号")
        const mixed = createRow("", "王五")
        compare(chinese.height, latin.height)
        compare(mixed.height, latin.height)
    }

    function test_alertMessageKeepsItsTail() {
        open("list")
        let shortWithout = false
        for (const r of ["GITHUB", "ACME", "BROKEN", "carol@mail.test"]) {
            AppState.requestDelete(rowNamed(r).accountId)
            tryVerify(() => find("deleteDialog").opened)
            const message = findChild(find("deleteDialog").contentItem, "alertMessage")
            const text = message.text.replace(/\u2060/g, "")
            compare(Fixture.accessibleName(message), text, "no invisible joiner reaches a screen reader")
            verify(text.endsWith("删除后需要重新导入才能恢复。"))
            const lastLine = Fixture.lastLine(message.text, message.font, message.width).replace(/\u2060/g, "")
            verify(lastLine.length >= 4, r + ": last line \"" + lastLine + "\"")
            shortWithout = shortWithout || Fixture.lastLine(text, message.font, message.width).length <= 3
            find("deleteDialog").close()
            tryVerify(() => !find("deleteDialog").visible)
        }
        verify(shortWithout, "one of these names would leave a short last line")
    }

    function test_lockOverlayCentredAboveFootnote() {
        Fixture.answerPrompts = false
        verify(Fixture.store("none"))
        view = createTemporaryObject(contentView, test)
        const column = find("lockColumn")
        const footnote = find("lockFootnote")
        tryVerify(() => column.height > 0)
        const centre = column.y + column.height / 2
        verify(Math.abs(centre - footnote.y / 2) <= 1, centre + " vs " + footnote.y / 2)
        AppState.authPrompt.cancel()
        tryVerify(() => !AppState.busy, 5000)
    }

    function luminance(c) {
        const lin = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function over(top, alpha, under) {
        return Qt.rgba(top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
                       top.b * alpha + under.b * (1 - alpha), 1)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    function test_darkAccentTextContrast() {
        Theme.dark = true
        const text = Theme.accentText
        const grounds = {
            canvas: Theme.canvas,
            banner: over(Theme.accent, 0.08, Theme.canvas),
            chip: over(Theme.accent, 0.1, Theme.canvas),
            badge: over(Theme.accent, 0.12, over(Theme.accent, 0.07, Theme.canvas)),
        }
        for (const name in grounds)
            verify(contrast(text, grounds[name]) >= 4.5, name + ": " + contrast(text, grounds[name]).toFixed(2))
        verify(contrast(Theme.accent, Theme.canvas) < 4.5, "the plain accent would not do")
    }

    function test_sheetKeepsTheListFromHovering() {
        open("list")
        const first = row(0)
        const over = first.mapToItem(view, first.width / 2, first.height / 2)
        mouseMove(view, over.x, over.y)
        tryVerify(() => first.hovering, 1000, "hovered without the sheet")
        mouseMove(view, 5, 5)
        tryVerify(() => !first.hovering)

        openSheet(ImportTab.Manual)
        // On the dimmed part and under the panel alike, the rows behind stay still.
        for (let i = 0; i < 2; ++i) {
            const r = row(i)
            const p = r.mapToItem(view, r.width / 2, r.height / 2)
            mouseMove(view, p.x, p.y)
            wait(50)
            verify(!r.hovering, "row " + i)
        }
    }

    function test_helpTextFollowsThePointer() {
        open("list")
        const first = row(0)
        // Made the first time the pointer comes over its card.
        compare(findChild(first, "rowHelp"), null)
        const over = first.mapToItem(view, first.width / 2, first.height / 2)
        // Passing over the card on the way elsewhere shows nothing.
        mouseMove(view, over.x, over.y)
        tryVerify(() => first.hovering)
        const tip = findChild(first, "rowHelp")
        verify(tip)
        wait(100)
        mouseMove(view, 300, 480)
        wait(1000)
        verify(!tip.visible, "shown after the pointer left")
        // Resting on it shows the help after a moment.
        mouseMove(view, over.x, over.y)
        tryVerify(() => tip.visible, 2000)
        compare(tip.text, "点按复制验证码")
        mouseMove(view, 300, 480)
        tryVerify(() => !tip.visible, 1000)
        // Nor does a click keep it: the card lets go once the pointer leaves.
        mouseMove(view, over.x, over.y)
        mouseClick(view, over.x, over.y)
        mouseMove(view, 300, 480)
        tryVerify(() => !first.hovering, 1000)
    }

    function test_alertKeepsTheListFromHovering() {
        open("list")
        const first = row(0)
        const over = first.mapToItem(view, first.width / 2, first.height / 2)
        mouseMove(view, over.x, over.y)
        tryVerify(() => first.hovering, 1000)
        AppState.requestDelete(first.accountId)
        tryVerify(() => find("deleteDialog").opened)
        tryVerify(() => !first.hovering, 1000, "the row under the pointer lets go")
        wait(800)  // past the help text's delay
        verify(!findChild(first, "rowHelp").visible)
        find("deleteDialog").close()
        tryVerify(() => !find("deleteDialog").visible)
        wait(200)

        // The same through the row's own menu.
        const second = row(1)
        const card = findChild(second, "card")
        mouseMove(card, 200, 30)
        mouseClick(card, 200, 30, Qt.RightButton)
        const menu = findChild(second, "rowMenu")
        tryVerify(() => menu.opened)
        wait(150)  // the menu lays out its lines
        const item = findChild(menu, "deleteItem")
        mouseMove(item, 10, 10)
        mouseClick(item, 10, 10)
        tryVerify(() => find("deleteDialog").opened)
        wait(800)
        verify(!findChild(second, "rowHelp").visible, "no help over the alert")
        find("deleteDialog").close()
        tryVerify(() => !find("deleteDialog").visible)
    }


    // ---- What a screen reader finds, state by state ----

    readonly property int roleAlert: 0x08
    readonly property int roleDialog: 0x12
    readonly property int roleGrouping: 0x14
    readonly property int roleList: 0x21
    readonly property int roleListItem: 0x22
    readonly property int roleStatic: 0x29
    readonly property int roleEditable: 0x2A
    readonly property int roleButton: 0x2B
    readonly property int roleRadio: 0x2D
    readonly property int roleProgress: 0x30

    function bus() { return Fixture.accessibleTree(view.Window.window) }
    function shownNodes() { return bus().filter(n => n.showing) }
    function describe(nodes) { return nodes.map(n => n.role.toString(16) + ":" + n.name).join(" | ") }

    // Shows the lock screen idle (no question open); `ask` leaves the question open.
    function lockScreen(ask) {
        Fixture.answerPrompts = false
        verify(Fixture.store("none"))
        view = createTemporaryObject(contentView, test)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        if (ask)
            return
        AppState.authPrompt.cancel()
        tryVerify(() => !AppState.busy, 5000)
    }

    function enterState(state) {
        switch (state) {
        case "locked":
            lockScreen(false)
            break
        case "asking":
            lockScreen(true)
            break
        case "wrong password":
            lockScreen(true)
            test.heard = []
            AppState.authPrompt.submit("not the password")
            tryVerify(() => find("notice").text !== "" && AppState.authPrompt.asking, 5000)
            break
        case "cannot verify":
            Fixture.answerPrompts = true
            verify(Fixture.store("none"))
            Fixture.breakAuthentication(true)
            test.heard = []
            view = createTemporaryObject(contentView, test)
            tryVerify(() => AppState.unlockProblem !== "", 20000)
            tryVerify(() => !AppState.busy, 5000)
            Fixture.breakAuthentication(false)
            break
        case "list":
            open("list")
            break
        case "no results":
            open("list")
            AppState.searchQuery = "zzz"
            break
        case "empty":
            open("none")
            break
        case "banner":
            open("none")
            openSheet(ImportTab.Link)
            test.heard = []
            find("linkContent").session.ingest("not a link")
            break
        case "added":
            open("none")
            openSheet(ImportTab.Link)
            test.heard = []
            find("linkContent").session.ingest("otpauth://totp/Bus:one?secret=JBSWY3DPEHPK3PXP&issuer=Bus")
            break
        case "alert":
            open("list")
            AppState.requestDelete(row(1).accountId)
            tryVerify(() => find("deleteDialog").opened)
            break
        default:
            open("none")
            openSheet(state)
        }
        wait(50)
    }

    function test_screenReaderStates_data() {
        const behind = ["搜索", "导入", "置顶窗口", "立即锁定", "导入验证器", "手动添加"]
        const lockTexts = [["Keldrin 已锁定", roleStatic], ["输入设备密码后显示验证码", roleStatic],
                           ["验证码的密钥保存在系统密钥环中，解锁后才会显示", roleStatic]]
        return [
            { tag: "locked", state: "locked", shown: lockTexts.concat([["解锁", roleButton]]), hidden: behind,
              focus: "解锁", layer: "lockLayer" },
            { tag: "asking", state: "asking",
              shown: lockTexts.concat([["解锁 Keldrin 查看验证码", roleStatic], ["密码", roleStatic], ["密码", roleEditable],
                                       ["取消", roleButton], ["验证中…", roleButton]]),
              hidden: behind, focus: "密码", layer: "lockLayer", disabled: ["验证中…"] },
            { tag: "wrong password", state: "wrong password", shown: [["密码错误，请重试", roleAlert]],
              hidden: behind, focus: "密码", layer: "lockLayer", announced: "密码错误，请重试" },
            { tag: "cannot verify", state: "cannot verify", shown: [["解锁", roleButton]], hidden: behind,
              startsWith: ["无法验证身份：系统身份验证不可用\n", roleAlert], focus: "解锁", layer: "lockLayer",
              announced: "无法验证身份：系统身份验证不可用" },
            { tag: "list", state: "list",
              shown: [["4 个账号", roleStatic], ["设备密码保护", roleStatic], ["账号", roleList], ["搜索", roleEditable]],
              hidden: ["Keldrin 已锁定"], focusStartsWith: "GitHub", layer: "" },
            { tag: "no results", state: "no results", shown: [["没有匹配 “zzz” 的账号", roleStatic], ["4 个账号", roleStatic]],
              hidden: [], layer: "" },
            { tag: "empty", state: "empty",
              shown: [["添加你的第一个账号", roleStatic], ["按 Ctrl+N 随时添加", roleStatic], ["导入验证器", roleButton]],
              hidden: ["Keldrin 已锁定"], focus: "搜索", layer: "" },
            { tag: "scan tab", state: ImportTab.Scan,
              shown: [["添加账号", roleDialog], ["添加账号", roleStatic], ["将验证器二维码对准取景框", roleStatic], ["关闭", roleButton]],
              hidden: behind, layer: "importSheetRoot" },
            { tag: "image tab", state: ImportTab.Image,
              shown: [["拖入二维码截图", roleStatic], ["账号较多时会分成多张，请依次导入", roleStatic], ["选择图片…", roleButton]],
              hidden: behind, layer: "importSheetRoot" },
            { tag: "link tab", state: ImportTab.Link,
              shown: [["粘贴 otpauth-migration:// 或 otpauth:// 链接", roleStatic], ["链接", roleEditable], ["导入链接", roleButton]],
              hidden: behind, layer: "importSheetRoot", disabled: ["导入链接"] },
            { tag: "manual tab", state: ImportTab.Manual,
              shown: [["服务商", roleStatic], ["服务商", roleEditable], ["密钥", roleStatic], ["密钥中的空格会自动忽略", roleStatic],
                      ["高级选项", roleButton], ["添加", roleButton]],
              hidden: behind, layer: "importSheetRoot", disabled: ["添加"] },
            { tag: "error banner", state: "banner", shown: [["无法识别的格式", roleAlert]], hidden: behind,
              layer: "importSheetRoot", announced: "无法识别的格式" },
            { tag: "added banner", state: "added", shown: [["已添加 1 个账号", roleAlert]], hidden: behind,
              layer: "importSheetRoot", announced: "已添加 1 个账号" },
            { tag: "alert", state: "alert",
              shown: [["删除这个账号？", roleAlert], ["删除这个账号？", roleStatic], ["取消", roleButton], ["删除", roleButton]],
              hidden: ["搜索", "导入", "4 个账号", "账号"], focus: "取消", layer: "" },
        ]
    }

    // The texts on show in `root`: each must reach the bus itself, or be part of the name of the
    // control it sits in.
    function checkTextsHeard(root, nodes) {
        const exposed = new Map()
        for (const n of nodes)
            exposed.set(n.item, n)
        const flat = t => t.replace(/[\s\u2060]/g, "").toLowerCase()
        const walk = item => {
            if (!item.visible || item.opacity === 0)
                return
            // Placeholders are read as their field's description; a chevron says nothing.
            const placeholder = item.objectName === "placeholder" || item.objectName === "decoration"
            if (item.text !== undefined && item.font !== undefined && item.text !== "" && item.text !== " "
                    && item.wrapMode !== undefined && !item.hasOwnProperty("placeholderText") && !placeholder) {
                let covered = exposed.has(item)
                for (let p = item.parent; p && !covered; p = p.parent) {
                    const n = exposed.get(p)
                    if (n && (flat(n.name).includes(flat(item.text)) || flat(n.name + n.description).includes(flat(item.text))))
                        covered = true
                }
                verify(covered, "not on the bus: \"" + item.text + "\" (" + item + ")")
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
    }

    // Where a new code rolls in over the old one, the two show at once, and the row names one:
    // a look at the texts on show waits until every time-based row is seconds from its next code.
    function awayFromCodeChange() {
        const list = find("accountList")
        for (let i = 0; list && i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row && !row.counterBased && !row.unsupported)
                tryVerify(() => row.remaining >= 3 && row.remaining < row.step, 5000, "a code turns within seconds")
        }
    }

    function test_screenReaderStates(data) {
        enterState(data.state)
        // Only where the list's own texts are looked at: a sheet's result would not wait.
        if (data.layer === "" && data.state !== "alert")
            awayFromCodeChange()
        const nodes = shownNodes()
        // Nothing invisible reaches a screen reader: joiners, zero-width spaces, soft hyphens.
        for (const n of bus())
            verify(!/[\u00AD\u200B-\u200F\u2060-\u2064\uFEFF]/.test(n.name + n.description), "formatting character in: " + n.name)
        for (const [name, role] of data.shown)
            verify(nodes.some(n => n.name === name && n.role === role), name + " as " + role.toString(16) + " in " + describe(nodes))
        if (data.startsWith)
            verify(nodes.some(n => n.name.startsWith(data.startsWith[0]) && n.role === data.startsWith[1]), describe(nodes))
        for (const name of data.hidden)
            verify(!nodes.some(n => n.name === name), name + " shows behind the top layer: " + describe(nodes))
        // Nothing behind the top layer can take the focus either.
        if (data.layer !== "") {
            const layer = find(data.layer)
            for (const n of nodes)
                verify(!n.focusable || inside(n.item, layer) || inside(n.item, find("lockLayer")) && data.layer === "lockLayer",
                       "focusable behind: " + n.name)
        }
        const focused = nodes.filter(n => n.focused)
        if (data.focus)
            verify(focused.some(n => n.name === data.focus), "focus on " + describe(focused))
        if (data.focusStartsWith)
            verify(focused.some(n => n.name.startsWith(data.focusStartsWith)), "focus on " + describe(focused))
        for (const name of data.disabled || [])
            verify(nodes.some(n => n.name === name && !n.enabled), name + " reads as enabled")
        if (data.announced)
            tryVerify(() => heardNames().some(e => e.startsWith(roleAlert + " " + data.announced)), 1000, heardNames().join("\n"))
        const root = data.layer === "" ? (data.state === "alert" ? find("deleteDialog").contentItem : view) : find(data.layer)
        checkTextsHeard(root, nodes)
        AppState.isImporting = false
        if (data.state === "alert")
            find("deleteDialog").close()
    }

    // A Steam row is a time-based row whose code is five letters and digits, read out one by one.
    function test_steamRow() {
        open("steam")
        const steam = rowNamed("STEAM")
        const github = rowNamed("GITHUB")
        verify(/^[23456789BCDFGHJKMNPQRTVWXY]{5}$/.test(steam.code), steam.code)
        const codeText = findChild(steam, "codeText")
        compare(codeText.text, steam.code, "shown whole")
        const githubCode = findChild(github, "codeText")
        compare(codeText.font.pointSize, githubCode.font.pointSize)
        compare(codeText.mapToItem(steam, 0, 0).x, githubCode.mapToItem(github, 0, 0).x)
        compare(codeText.mapToItem(steam, 0, 0).y, githubCode.mapToItem(github, 0, 0).y)
        const card = findChild(steam, "card")
        compare(Fixture.accessibleName(card), "Steam · gamer，验证码 " + steam.code.split("").join(" "))
        verify(Fixture.accessibleName(findChild(github, "card")).endsWith("，验证码 " + github.code.split("").join(" ")),
               "digits one by one, as any code")
        verify(findChild(steam, "timerRing").visible, "counts down like any time-based row")
        compare(steam.step, 30)
        mouseClick(card)
        compare(Fixture.clipboardText(), steam.code)
        AppState.searchQuery = "gamer"
        tryCompare(find("accountList"), "count", 1)
        compare(find("accountList").itemAtIndex(0).code, steam.code)
        AppState.searchQuery = ""
    }

    // Steam fixes digits, period and hash, so the form offers none of them; HOTP has no period.
    function test_manualKinds() {
        open("none")
        view.width = 380
        openSheet(ImportTab.Manual)
        const manual = find("manualContent")
        manual.showAdvanced = true
        wait(250)
        compare(Fixture.accessibleName(findChild(find("kindChoice"), "segments")), "类型")
        for (const name of ["kindChoice", "digitsChoice", "periodChoice"])
            verify(fitsThePanel(find(name)), name + " fits the narrowest sheet")
        mouseClick(find("kindHOTP"))
        compare(manual.kind, "hotp")
        verify(find("digitsChoice").visible)
        verify(!find("periodChoice").visible)
        mouseClick(find("kindSteam"))
        compare(manual.kind, "steam")
        verify(!find("digitsChoice").visible)
        verify(!find("periodChoice").visible)
        find("issuerField").text = "Steam"
        find("accountField").text = "gamer"
        find("secretField").text = "gezd gnbv gy3t qojq"
        mouseClick(find("addManual"))
        compare(find("statusBanner").text, "已添加 1 个账号")
        tryVerify(() => !AppState.isImporting, 5000, "closes after a success")
        tryCompare(find("accountList"), "count", 1)
        const steam = rowNamed("STEAM")
        verify(/^[23456789BCDFGHJKMNPQRTVWXY]{5}$/.test(steam.code), steam.code)
        compare(steam.step, 30)
        view.width = 420
    }

    // A password field is named on the bus and reads as bullets, whatever a screen reader asks.
    function test_passwordFieldsReadAsBullets_data() {
        return [
            { tag: "lock screen", field: "passwordField", name: "密码" },
            { tag: "backup import", field: "backupPassword", name: "备份密码" },
        ]
    }
    function test_passwordFieldsReadAsBullets(data) {
        if (data.tag === "lock screen") {
            enterState("asking")
        } else {
            open("none")
            openSheet(ImportTab.Backup)
            openBackup(Fixture.backupFixture("twofas-encrypted.2fas"))
        }
        let field = find(data.field)
        field = field.field || field
        field.forceActiveFocus()
        const typed = "ab cd.Ef9!"
        for (const c of typed)
            keyClick(c)
        compare(field.text.length, typed.length)
        // As Qt marks a masked field once a screen reader runs, which hides its name.
        field.Accessible.passwordEdit = true
        const node = bus().find(n => n.item === field)
        verify(node, "on the bus")
        compare(node.name, data.name)
        compare(node.role, roleEditable)
        verify(node.passwordEdit, "a password text")
        verify(node.focused)
        compare(Fixture.textReadsBeyondBullets(field, typed), [])
        field.clear()
    }

    // A field that is not masked reads its own text, unit by unit.
    function test_fieldTextByUnit_data() {
        return [
            { tag: "character", offset: 3, kind: 0, read: "c 3 4" },
            { tag: "word", offset: 4, kind: 1, read: "cd 3 5" },
            { tag: "han character", offset: 6, kind: 0, read: "账 6 7" },
            { tag: "line", offset: 2, kind: 4, read: "ab cd 账号 0 8" },
            { tag: "end of the text", offset: 8, kind: 0, read: " 8 8" },
        ]
    }
    function test_fieldTextByUnit(data) {
        open("none")
        const field = find("searchField")
        field.forceActiveFocus()
        for (const c of "ab cd ")
            keyClick(c)
        field.insert(field.length, "账号")
        compare(Fixture.accessibleTextAt(field, data.offset, data.kind), data.read)
        field.clear()
    }

    // A row is a list item: its name spells the code digit by digit, its description holds its
    // place and the seconds left, read when asked.
    function test_rowsAsListItems_data() {
        return [
            { tag: "time-based", first: "GITHUB", name: "GitHub", position: "第 1 个，共 4 个", seconds: true,
              hint: "。点按复制" },
            { tag: "counter", first: "ACME", name: "Acme", position: "第 2 个，共 4 个", seconds: false,
              hint: "。点按复制；按加号生成下一个" },
        ]
    }
    function test_rowsAsListItems(data) {
        open("list")
        const r = rowNamed(data.first)
        const card = findChild(r, "card")
        compare(Fixture.accessibleRole(card), roleListItem)
        compare(Fixture.accessibleParentRole(card), roleList)
        verify(/^\d{6}$/.test(r.code))
        verify(Fixture.accessibleName(card).startsWith(data.name), Fixture.accessibleName(card))
        verify(Fixture.accessibleName(card).endsWith("，验证码 " + r.code.split("").join(" ")), Fixture.accessibleName(card))
        const described = () => data.position + (data.seconds ? "，剩余 " + r.remaining + " 秒" : "") + data.hint
        compare(Fixture.accessibleDescription(card), described())
        if (data.seconds) {
            // Asked, not told: the ticks change what is read, and announce nothing.
            test.heard = []
            const before = r.remaining
            tryVerify(() => r.remaining !== before, 2500)
            compare(Fixture.accessibleDescription(card), described())
            compare(heard, [])
        }
        verify(!shownNodes().some(n => n.role === roleProgress), "no countdown reaches the bus as a value")
    }

    // The first import into an empty list leaves the keyboard on the new row, with its ring.
    function test_firstImportFocusesTheRow_data() {
        return [ { tag: "from the empty state's button", start: "importButton" }, { tag: "from the search", start: "searchField" } ]
    }
    function test_firstImportFocusesTheRow(data) {
        open("none")
        find(data.start).forceActiveFocus()
        openSheet(ImportTab.Backup)
        openBackup(Fixture.backupFixture("links.txt"))
        verify(find("backupContent").backup.names.length >= 2)
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.isImporting, 5000)
        tryVerify(() => focusedRow() === 0, 2000, "the first row has the keyboard")
        verify(findChild(findChild(row(0), "card"), "focusRing").visible, "and shows it")
        keyClick(Qt.Key_Down)
        compare(focusedRow(), 1)
    }

    function test_advancedOptionsDisclose() {
        open("none")
        openSheet(ImportTab.Manual)
        const toggle = find("advancedToggle")
        const node = () => bus().find(n => n.item === toggle)
        compare(node().name, "高级选项")
        compare(node().role, roleButton)
        verify(node().expandable && !node().expanded, "collapsed")
        toggle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        verify(node().expanded, "expanded")
        verify(node().focused)
        AppState.isImporting = false
    }

    function test_busOrderFollowsTheList() {
        open("list")
        const names = () => bus().filter(n => n.role === roleListItem && n.name.includes("，验证码 ")).map(n => n.name.split("，")[0].split(" ")[0])
        compare(names(), ["GitHub", "Acme", "carol@mail.test", "Broken"])
        row(0).takeFocus()
        keySequence("Ctrl+Shift+Down")
        keySequence("Ctrl+Shift+Down")
        tryVerify(() => JSON.stringify(names()) === JSON.stringify(["Acme", "carol@mail.test", "GitHub", "Broken"]), 1000, names().join())
        compare(firstLines(), ["ACME", "carol@mail.test", "GITHUB", "BROKEN"])
        verify(findChild(row(2), "card").activeFocus, "the moved row keeps the focus")
        // No moving while a search shows only part of the list.
        AppState.searchQuery = "a"
        find("rows").focusRow(0)
        const before = JSON.stringify(firstLines())
        keySequence("Ctrl+Shift+Down")
        compare(JSON.stringify(firstLines()), before)
    }

    // ---- Keyboard paths: keys from a starting point, then where the focus or the list is ----

    function focusedRow() {
        const list = find("accountList")
        for (let i = 0; i < list.count; ++i) {
            const r = list.itemAtIndex(i)
            if (r && findChild(r, "card").activeFocus)
                return i
        }
        return -1
    }
    function rowInView(i) {
        const list = find("accountList")
        const r = list.itemAtIndex(i)
        return r && r.y + r.height > list.contentY && r.y < list.contentY + list.height
    }

    function test_keyboardPaths_data() {
        return [
            { tag: "unlock starts on the first row", set: "list", keys: [], row: 0 },
            { tag: "down and up", set: "list", keys: ["Down", "Down", "Up"], row: 1 },
            { tag: "up at the top stays", set: "list", keys: ["Up"], row: 0 },
            { tag: "end reaches the last of many", set: "long", keys: ["End"], row: 11 },
            { tag: "home after end", set: "long", keys: ["End", "Home"], row: 0 },
            { tag: "page down skips a page", set: "long", keys: ["PgDown"], rowAtLeast: 3 },
            { tag: "page up comes back", set: "long", keys: ["PgDown", "PgUp"], row: 0 },
            { tag: "every row by Down", set: "long", keys: Array(11).fill("Down"), row: 11 },
            { tag: "tab leaves the list in one step", set: "long", keys: ["Down", "Tab", "Backtab"], row: 1 },
            { tag: "return copies", set: "list", keys: ["Return"], clipboardRow: 0, told: ["已复制"] },
            { tag: "a second copy is told again", set: "list", keys: ["Return", "Down", "Return"], clipboardRow: 1,
              told: ["已复制", "已复制"] },
            { tag: "space copies", set: "list", keys: ["Down", "Down", "Space"], clipboardRow: 2 },
            { tag: "plus advances a counter", set: "list", keys: ["Down", Qt.Key_Plus], advanced: true,
              toldCode: true },
            { tag: "ctrl+shift+down moves the row", set: "list", keys: ["Ctrl+Shift+Down"], row: 1,
              told: ["已移到第 2 个，共 4 个"] },
            { tag: "ctrl+shift+up at the top stays", set: "list", keys: ["Ctrl+Shift+Up"], row: 0, told: [] },
            { tag: "a search tells its matches once the typing pauses", set: "list", search: true, keys: ["G", "I"],
              told: ["找到 1 个账号"] },
            { tag: "a search that finds nothing", set: "list", search: true, keys: ["Z", "Z"],
              told: ["没有匹配 “zz” 的账号"] },
            { tag: "a cleared search tells nothing", set: "list", search: true, keys: ["Z", "Escape"], told: [] },
            { tag: "ctrl+return advances a counter", set: "list", keys: ["Down", "Ctrl+Return"], advanced: true },
            { tag: "menu key opens the row's menu", set: "list", keys: ["Down", "Menu"], rowMenu: 1 },
            { tag: "shift+f10 opens the row's menu", set: "list", keys: ["Shift+F10"], rowMenu: 0 },
            { tag: "menu closed gives the row back", set: "list", keys: ["Down", "Menu", "Escape"], row: 1 },
            { tag: "delete asks, on cancel", set: "list", keys: ["Down", "Delete"], alertFocus: "cancelDelete" },
            { tag: "cancelled delete comes back", set: "list", keys: ["Down", "Delete", "Return"], row: 1, count: 4 },
            { tag: "delete focuses the neighbour", set: "list", keys: ["Down", "Delete", "Tab", "Return"], row: 1, count: 3 },
            { tag: "delete the last row", set: "list", keys: ["End", "Delete", "Tab", "Return"], row: 2, count: 3 },
            { tag: "menu delete and cancel", set: "list", keys: ["Down", "Menu", "End", "Return", "Escape"], row: 1, count: 4 },
            { tag: "escape clears then leaves", set: "list", search: true, keys: ["Z", "Escape"], query: "", searchFocused: true },
            { tag: "second escape leaves", set: "list", search: true, keys: ["Z", "Escape", "Escape"], row: 0 },
        ]
    }

    function test_keyboardPaths(data) {
        open(data.set)
        tryVerify(() => focusedRow() === 0, 1000, "after unlocking the first row has the focus")
        if (data.search)
            find("searchField").forceActiveFocus()
        const counter = rowNamed("ACME")
        const counterCode = counter ? counter.code : ""
        for (const key of data.keys) {
            if (typeof key === "number")
                keyClick(key)
            else
                keySequence(key)
            wait(30)
            // An alert takes the keys once it is open.
            if (key === "Delete" || key === "Return" && shown("deleteDialog"))
                tryVerify(() => !shown("deleteDialog") || find("deleteDialog").opened, 1000)
        }
        if (data.row !== undefined) {
            tryVerify(() => focusedRow() === data.row, 1000, "focus on row " + focusedRow())
            verify(rowInView(data.row), "the focused row is scrolled into view")
        }
        if (data.rowAtLeast !== undefined) {
            verify(focusedRow() >= data.rowAtLeast, "row " + focusedRow())
            verify(rowInView(focusedRow()))
        }
        if (data.clipboardRow !== undefined) {
            compare(Fixture.clipboardText(), row(data.clipboardRow).code)
            tryVerify(() => told.includes("已复制"), 1000, told.join("|"))
        }
        if (data.advanced) {
            tryVerify(() => counter.code !== counterCode, 2000)
            compare(Fixture.clipboardText(), counter.code)
        }
        if (data.rowMenu !== undefined) {
            const menu = findChild(row(data.rowMenu), "rowMenu")
            verify(menu, "the row made its menu")
            tryVerify(() => menu.opened, 1000)
            verify(!shown("commandMenu"), "not the window's menu")
            menu.close()
        }
        if (data.alertFocus) {
            tryVerify(() => find("deleteDialog").opened, 1000)
            verify(find(data.alertFocus).activeFocus, "the alert opens on its safe button")
            find("deleteDialog").close()
        }
        if (data.count !== undefined) {
            tryVerify(() => !shown("deleteDialog"), 1000)
            compare(AppState.accountCount, data.count)
        }
        if (data.query !== undefined)
            compare(AppState.searchQuery, data.query)
        if (data.searchFocused)
            verify(find("searchField").activeFocus)
        if (data.toldCode) {
            const digits = "验证码 " + counter.code.split("").join(" ") + "，已复制"
            tryVerify(() => told.includes(digits), 1000, told.join("|"))
            compare(told.filter(t => t.startsWith("验证码")).length, 1, told.join("|"))
        }
        if (data.told !== undefined) {
            // What a search tells comes after its pause: wait past it, then nothing else may follow.
            wait(1000)
            compare(told, data.told)
        }
    }

    function test_focusAfterThePrompt() {
        lockScreen(true)
        verify(find("passwordField").activeFocus, "the question takes the keyboard")
        keyClick(Qt.Key_Escape)
        tryVerify(() => find("unlockButton").activeFocus, 5000, "back on the unlock button after cancelling")
        // Typing on the lock screen reaches nothing behind it.
        keyClick(Qt.Key_Z)
        compare(AppState.searchQuery, "")
        // Unlocking puts the keyboard on the empty window's search field.
        Fixture.answerPrompts = true
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.locked, 10000)
        tryVerify(() => find("searchField").activeFocus, 1000)
    }

    function test_sheetKeyboard() {
        open("none")
        openSheet(ImportTab.Link)
        const editor = find("linkEditor")
        editor.forceActiveFocus()
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Tab)
        verify(!editor.activeFocus, "Tab moves on from the link editor")
        compare(editor.text, "a", "no tab character typed")
        verify(find("importLink").activeFocus, "to the import button")
        keyClick(Qt.Key_Backtab)
        verify(editor.activeFocus)

        // The digits and the period are one Tab stop each; the arrows choose.
        mouseClick(find("importTab_手动"))
        const manual = find("manualContent")
        manual.showAdvanced = true
        wait(50)
        const digits = find("digitsChoice")
        const segment = i => findChild(digits, "segments").children[0].children[i]
        segment(0).forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(manual.digits, 8)
        verify(segment(1).activeFocus)
        keyClick(Qt.Key_Left)
        compare(manual.digits, 6)
        keyClick(Qt.Key_Tab)
        const at = view.Window.activeFocusItem
        verify(inside(at, find("periodChoice")), "one Tab reaches the period, not " + at + " " + at.modelData + " " + at.parent.parent.parent.objectName)
        compare(Fixture.accessibleRole(findChild(digits, "segments")), roleGrouping)
        compare(Fixture.accessibleName(findChild(digits, "segments")), "位数")
        compare(Fixture.accessibleRole(segment(0)), roleRadio)
        AppState.isImporting = false
    }

    function test_sheetPolish() {
        open("none")
        const panel = openSheet(ImportTab.Link)
        const top = panel.mapToItem(view, 0, 0).y
        // The error goes with a change of tab, and with a change of the text it was about.
        find("linkContent").session.ingest("not a link")
        verify(find("errorBanner"))
        mouseClick(find("importTab_手动"))
        verify(!find("errorBanner"), "switching tabs clears the error")
        wait(250)
        compare(panel.mapToItem(view, 0, 0).y, top, "the header stays put")
        find("secretField").text = "1111"
        mouseClick(find("addManual"))
        verify(find("errorBanner"))
        find("secretField").text = "JBSWY3DP"
        verify(!find("errorBanner"), "editing clears the error")
        // With the options open the add button is still in view, even in the shortest window.
        view.height = 460
        wait(250)
        find("advancedToggle").forceActiveFocus()
        keyClick(Qt.Key_Space)
        wait(300)
        const add = find("addManual")
        const body = find("importBody")
        const bottom = add.mapToItem(body, 0, add.height).y
        verify(bottom <= body.height + 0.5 && bottom > add.height, "add ends at " + bottom + " of " + body.height)
        verify(panel.mapToItem(view, 0, panel.height).y <= view.height, "the sheet fits the window")
        AppState.isImporting = false
        view.height = 600
    }

    function test_importShowsThroughTheSearch() {
        open("list")
        AppState.searchQuery = "github"
        compare(find("accountList").count, 1)
        openSheet(ImportTab.Link)
        find("linkContent").session.ingest("otpauth://totp/Hidden:one?secret=JBSWY3DPEHPK3PXP&issuer=Hidden")
        compare(AppState.searchQuery, "", "the search that would hide the new account goes")
        compare(AppState.accountCount, 5)
        tryVerify(() => !AppState.isImporting, 5000)
        compare(find("accountList").count, 5)
    }

    function test_noCameraSaysSo() {
        open("none")
        openSheet(ImportTab.Scan)
        // These machines have no camera.
        tryVerify(() => findChild(view.Window.contentItem, "noCamera") !== null || find("noCamera") !== null, 2000)
        const note = find("noCamera")
        verify(note.visible)
        verify(!find("viewfinder").visible)
        AppState.isImporting = false
    }

    function test_windowShortcuts() {
        open("list")
        compare(find("closeShortcut").nativeText, "Ctrl+W")
        compare(find("quitShortcut").nativeText, "Ctrl+Q")
        verify(find("closeShortcut").enabled && find("quitShortcut").enabled)
    }

    // ---- Readable text, from the theme's own values ----

    // A button the view gives the focus shows its ring, as one reached by Tab does.
    function test_ringOnFocusGivenByTheView_data() {
        return [
            { tag: "lock screen", state: "locked", button: "unlockButton" },
            { tag: "delete alert", state: "alert", button: "cancelDelete" },
        ]
    }
    function test_ringOnFocusGivenByTheView(data) {
        enterState(data.state)
        const button = data.state === "alert" ? findChild(find("deleteDialog").contentItem, data.button) : find(data.button)
        tryVerify(() => button.activeFocus, 2000)
        verify(findChild(button, "focusRing").visible)
        shoot("focus-" + data.button)
        Theme.dark = true
        waitForRendering(view)
        shoot("focus-" + data.button)
        if (data.state === "alert")
            find("deleteDialog").close()
    }

    function test_contrast_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }

    function test_contrast(data) {
        Theme.dark = data.dark
        const canvas = Theme.canvas
        const on = (top, ground) => over(top, top.a, ground)
        const card = on(Theme.card, canvas)
        const grounds = {
            canvas: canvas, card: card, hoveredCard: on(Theme.cardHover, canvas), field: on(Theme.field, canvas),
            subtleFill: on(Theme.subtleFill, canvas), popover: Theme.popover,
        }
        const texts = { primary: Theme.primary, secondary: Theme.secondary, tertiary: Theme.tertiary }
        for (const t in texts) {
            for (const g in grounds) {
                const ratio = contrast(on(texts[t], grounds[g]), grounds[g])
                verify(ratio >= 4.5, t + " on " + g + ": " + ratio.toFixed(2))
            }
        }
        // Emphasis still steps down, and placeholders may be fainter.
        const ratioOnCard = c => contrast(on(c, card), card)
        verify(ratioOnCard(Theme.primary) > ratioOnCard(Theme.secondary))
        verify(ratioOnCard(Theme.secondary) > ratioOnCard(Theme.tertiary))
        verify(ratioOnCard(Theme.placeholder) < 4.5)
        // Where the placeholder is the field's only label, it reads like any text.
        open("list")
        const search = find("searchField")
        verify(contrast(on(search.placeholderTextColor, grounds.field), grounds.field) >= 4.5, "search placeholder")
        // The focus ring stands out from everything a focused control sits on; disabled text
        // stays legible.
        for (const g in grounds) {
            const ratio = contrast(on(Theme.focusRing, grounds[g]), grounds[g])
            verify(ratio >= 3, "focus ring on " + g + ": " + ratio.toFixed(2))
            const disabled = contrast(on(Theme.disabledText, grounds[g]), grounds[g])
            verify(disabled >= 3, "disabled text on " + g + ": " + disabled.toFixed(2))
        }
        verify(ratioOnCard(Theme.disabledText) < ratioOnCard(Theme.tertiary), "disabled reads as disabled")
        const pairs = [
            ["error banner", Theme.redText, over(Theme.red, 0.08, canvas)],
            ["delete item", Theme.redText, Theme.popover],
            ["status banner", Theme.accentText, over(Theme.accent, 0.08, canvas)],
            ["import chip", Theme.accentText, over(Theme.accent, 0.1, canvas)],
            ["copied badge", Theme.accentText, over(Theme.accent, 0.12, over(Theme.accent, 0.07, canvas))],
            ["urgent countdown", Theme.orangeText, card],
            ["white on the accent", Qt.rgba(1, 1, 1, 1), Theme.accent],
            ["white on delete", Qt.rgba(1, 1, 1, 1), Theme.destructiveFill],
        ]
        for (const [name, text, ground] of pairs)
            verify(contrast(text, ground) >= 4.5, name + ": " + contrast(text, ground).toFixed(2))
        // The texts use them.
        const ring = createTemporaryObject(timerRing, test, { remaining: 3 })
        verify(Qt.colorEqual(ring.labelColor, Theme.orangeText))
    }

    function shoot(name) {
        const image = grabImage(view)
        image.save(Fixture.screenshotDir + "/" + name + (Theme.dark ? "-dark" : "-light") + ".png")
    }

    function test_zz_screenshots_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }

    function test_zz_screenshots(data) {
        Theme.dark = data.dark
        Fixture.answerPrompts = false
        verify(Fixture.store("none"))
        view = createTemporaryObject(contentView, test)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        shoot("locked-prompt")
        AppState.authPrompt.submit("not the password")
        tryVerify(() => find("notice").text !== "" && AppState.authPrompt.asking, 5000)
        wait(300)
        shoot("locked-wrong-password")
        AppState.authPrompt.cancel()
        tryVerify(() => !AppState.busy, 5000)
        wait(250)
        shoot("locked")
        Fixture.answerPrompts = true
        open("none")
        shoot("empty")
        AppState.lock()
        open("list")
        const copiedCard = findChild(rowNamed("GITHUB"), "card")
        const onCard = copiedCard.mapToItem(view, copiedCard.width / 2, copiedCard.height / 2)
        mouseMove(view, onCard.x, onCard.y)
        mouseClick(view, onCard.x, onCard.y)
        wait(200)
        shoot("list")
        findChild(rowNamed("ACME"), "card").forceActiveFocus()
        wait(50)
        shoot("list-focus")
        mouseMove(find("pinButton"), 12, 12)
        tryVerify(() => findChild(find("pinButton"), "helpTip").visible, 2000)
        wait(100)
        shoot("help")
        mouseMove(view, 300, 480)
        mouseClick(view, 300, 480, Qt.RightButton)
        tryVerify(() => find("commandMenu").opened)
        wait(150)
        shoot("menu")
        find("commandMenu").close()
        const counterCard = findChild(rowNamed("ACME"), "card")
        mouseMove(counterCard, 200, 30)
        mouseClick(counterCard, 200, 30, Qt.RightButton)
        const rowMenu = findChild(rowNamed("ACME"), "rowMenu")
        tryVerify(() => rowMenu.opened)
        wait(150)
        shoot("row-menu")
        rowMenu.close()
        AppState.requestDelete(rowNamed("ACME").accountId)
        tryVerify(() => find("deleteDialog").opened)
        wait(150)
        shoot("delete")
        find("deleteDialog").close()
        tryVerify(() => !find("deleteDialog").visible)
        AppState.errorMessage = "钥匙串拒绝了写入：用户取消了操作。"
        tryVerify(() => find("errorDialog").opened)
        wait(150)
        shoot("error")
        find("errorDialog").close()
        tryVerify(() => !find("errorDialog").visible)
        AppState.searchQuery = "nothing-like-this"
        wait(50)
        shoot("no-results")
        AppState.searchQuery = ""
        AppState.lock()
        open("steam")
        view.width = 380
        wait(250)
        shoot("steam-narrow")
        view.width = 420
        AppState.lock()
        open("list")

        for (const tab of [["scan", ImportTab.Scan], ["image", ImportTab.Image], ["link", ImportTab.Link], ["manual", ImportTab.Manual],
                           ["backup", ImportTab.Backup]]) {
            const panel = openSheet(tab[1])
            tryVerify(() => !find("importBody").overflows)
            wait(200)
            shoot("import-" + tab[0])
            find("linkContent").session.ingest(tab[0] === "link" ? "otpauth://totp/x?secret=1" : "hello")
            wait(250)
            shoot("import-" + tab[0] + "-banner")
            AppState.isImporting = false
            wait(50)
        }
        // The narrowest window, and the manual form with its options open and focused.
        view.width = 380
        openSheet(ImportTab.Link)
        shoot("import-narrow")
        AppState.isImporting = false
        view.width = 420
        openSheet(ImportTab.Manual)
        find("advancedToggle").forceActiveFocus()
        keyClick(Qt.Key_Space)
        wait(250)
        shoot("import-manual-advanced")
        find("manualContent").kind = "steam"
        wait(250)
        shoot("import-manual-steam")
        find("manualContent").kind = "totp"
        view.width = 380
        wait(250)
        shoot("import-manual-advanced-narrow")
        view.width = 420
        AppState.isImporting = false
        wait(50)

        for (const width of [420, 380]) {
            view.width = width
            const suffix = width === 380 ? "-narrow" : ""
            openSheet(ImportTab.Backup)
            const backup = openBackup(Fixture.backupFixture("aegis-encrypted.json"))
            shoot("import-backup-password" + suffix)
            backup.unlock("wrong")
            tryVerify(() => backup.stage === BackupImport.NeedsPassword, 10000)
            wait(250)
            shoot("import-backup-wrong-password" + suffix)
            backup.unlock("kd-test-passwort-1")
            tryVerify(() => backup.stage === BackupImport.Preview, 10000)
            wait(250)
            shoot("import-backup-preview" + suffix)
            AppState.isImporting = false
            wait(50)
        }
        view.width = 420

        const sheet = openSheet(ImportTab.Image)
        find("linkContent").session.ingest("otpauth-migration://offline?data=CiEKCmFiY2RlZmdoaWoSDUV4YW1wbGU6YWxpY2UgASgBMAIQARgDIAEoKg%3D%3D")
        wait(250)
        shoot("import-image-status")
        AppState.isImporting = false
    }
}
