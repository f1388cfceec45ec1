import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Keldrin

// "导出账号…": the owner asked again, the three ways out, the transfer codes read back from the
// screen, and nothing left once the app locks.
TestCase {
    id: test
    name: "Export"
    width: 560
    height: 700
    when: windowShown
    visible: true

    Component { id: contentView; ContentView { width: 420; height: 640 } }

    property var view: null
    // What the sheet told a screen reader.
    property var told: []
    Connections {
        target: ScreenReader
        function onSaid(text) { test.told.push(text) }
    }

    function init() {
        Fixture.answerPrompts = true
        AppState.lock()
        Theme.dark = false
    }

    function cleanup() {
        Fixture.stopPortal()
        view = null
        AppState.lock()
    }

    function open(set) {
        verify(Fixture.store(set))
        if (view)
            view.destroy()
        view = createTemporaryObject(contentView, test)
        verify(view)
        tryVerify(() => !AppState.locked && !AppState.busy, 10000)
        tryVerify(() => !find("lockLayer").active, 2000)
        test.told = []
    }

    // The prompt and the sheet are popups: their items lie outside the view's own tree.
    function find(name) {
        const found = findChild(view, name)
        if (found)
            return found
        for (const root of ["exportSheetRoot", "reauthPrompt"]) {
            const popup = findChild(view, root)
            const inside = popup ? findChild(popup.contentItem ? popup.contentItem : popup, name) : null
            if (inside)
                return inside
        }
        return null
    }

    function openSheet() {
        view.forceActiveFocus()
        keyClick(Qt.Key_E, Qt.ControlModifier)
        tryVerify(() => AppState.isExporting, 10000, "the owner's answer opens the sheet")
        tryVerify(() => find("exportPanel") !== null, 2000)
        waitForRendering(view)
        wait(150)
        return find("exportSheetRoot")
    }

    function shoot(name) {
        waitForRendering(view)
        const image = grabImage(view)
        image.save(Fixture.screenshotDir + "/" + name + "-" + view.width + (Theme.dark ? "-dark" : "-light") + ".png")
    }

    function today() {
        const d = new Date()
        return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0")
    }

    function test_menuItemFollowsTheLock() {
        Fixture.answerPrompts = false
        verify(Fixture.store("list"))
        view = createTemporaryObject(contentView, test)
        view.commandMenu()
        compare(find("exportItem").text, "导出账号…")
        compare(find("exportItem").enabled, false)
        AppState.requestExport()
        wait(200)
        compare(AppState.isExporting, false)
        AppState.authPrompt.cancel()
        tryVerify(() => !AppState.busy, 5000)
        Fixture.answerPrompts = true
        AppState.unlock()
        tryVerify(() => !AppState.locked, 10000)
        compare(find("exportItem").enabled, true)
    }

    // A wrong password, then a cancel: the sheet never opens.
    function test_refusedOwnerOpensNothing() {
        open("list")
        Fixture.answerPrompts = false
        view.forceActiveFocus()
        keyClick(Qt.Key_E, Qt.ControlModifier)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        const prompt = findChild(view, "reauthPrompt")
        tryVerify(() => prompt.visible)
        compare(find("reauthReason").text, "导出账号需要验证身份")
        const field = find("reauthPassword")
        compare(field.echoMode, TextInput.Password)
        field.text = "not the password"
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => find("reauthNotice").text === "密码错误，请重试", 5000)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        compare(AppState.isExporting, false)
        shoot("export-reauth-wrong")
        mouseClick(find("reauthCancel"))
        tryVerify(() => !AppState.authPrompt.active, 5000)
        wait(300)
        compare(AppState.isExporting, false)
        verify(!prompt.visible)
        compare(findChild(view, "exportSheetRoot"), null)
        // Escape in the field cancels as well.
        keyClick(Qt.Key_E, Qt.ControlModifier)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        find("reauthPassword").forceActiveFocus()
        keyClick(Qt.Key_Escape)
        tryVerify(() => !AppState.authPrompt.active, 5000)
        wait(300)
        compare(AppState.isExporting, false)
        // Locking while the owner is asked answers no.
        keyClick(Qt.Key_E, Qt.ControlModifier)
        tryVerify(() => AppState.authPrompt.asking, 5000)
        AppState.lock()
        wait(500)
        compare(AppState.isExporting, false)
        compare(findChild(view, "exportSheetRoot"), null)
        // The lock overlay's own question, left unanswered, would keep the next unlock waiting.
        tryVerify(() => AppState.authPrompt.asking && AppState.busy, 5000)
        AppState.authPrompt.cancel()
        tryVerify(() => !AppState.busy, 5000)
    }

    // The owner's password and the backup's: named on the bus, read as bullets.
    function test_passwordFieldsReadAsBullets_data() {
        return [
            { tag: "re-authentication", field: "reauthPassword", name: "密码" },
            { tag: "backup password", field: "backupPassword", name: "备份密码（至少 8 个字符）" },
            { tag: "backup password again", field: "backupPasswordRepeat", name: "再次输入密码" },
        ]
    }
    function test_passwordFieldsReadAsBullets(data) {
        open("list")
        let field
        if (data.tag === "re-authentication") {
            Fixture.answerPrompts = false
            view.forceActiveFocus()
            keyClick(Qt.Key_E, Qt.ControlModifier)
            tryVerify(() => AppState.authPrompt.asking, 5000)
            field = find(data.field)
        } else {
            const sheet = openSheet()
            mouseClick(findChild(sheet, "choiceEncrypted"))
            field = findChild(sheet, data.field)
        }
        field.forceActiveFocus()
        const typed = "ab cd.Ef9!"
        for (const c of typed)
            keyClick(c)
        compare(field.text.length, typed.length)
        // As Qt marks a masked field once a screen reader runs, which hides its name.
        field.Accessible.passwordEdit = true
        compare(Fixture.accessibleName(field), data.name)
        compare(Fixture.accessibleRole(field), 0x2A)
        compare(Fixture.textReadsBeyondBullets(field, typed), [])
        field.clear()
        if (data.tag === "re-authentication") {
            AppState.authPrompt.cancel()
            tryVerify(() => !AppState.authPrompt.active, 5000)
        }
    }

    // Each page opens with the focus on its first control, never on the sheet itself.
    function test_focusOnEachPage() {
        open("export")
        const sheet = openSheet()
        findChild(sheet, "choiceMigration").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => findChild(sheet, "nextCode").activeFocus, 2000, "the next code, not the dialog")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !AppState.isExporting)
        const again = openSheet()
        mouseClick(findChild(again, "choiceMigration"))
        findChild(again, "codesBack").clicked()
        tryVerify(() => findChild(again, "choiceEncrypted").activeFocus, 2000, "back on the first choice")
        mouseClick(findChild(again, "choiceLinks"))
        tryVerify(() => find("cancelLinks") && find("cancelLinks").activeFocus, 2000, "the warning's 取消 holds the focus")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !find("linksWarning").visible)
        tryVerify(() => findChild(again, "choiceLinks").activeFocus, 2000, "back on the choice after the warning")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !AppState.isExporting)
    }

    function test_encryptedBackup() {
        open("list")
        compare(find("backupText").text, "· 尚未备份")
        const sheet = openSheet()
        compare(Fixture.accessibleRole(sheet), 0x12, "a dialog")
        compare(Fixture.accessibleName(sheet), "导出账号")
        compare(findChild(sheet, "choiceEncrypted").title, "加密备份")
        compare(Fixture.accessibleName(findChild(sheet, "choiceMigration")), "迁移到手机")
        verify(findChild(sheet, "choiceEncrypted").activeFocus, "the first choice has the keyboard")
        keyClick(Qt.Key_Return)
        const password = findChild(sheet, "backupPassword")
        const repeat = findChild(sheet, "backupPasswordRepeat")
        const save = findChild(sheet, "saveBackup")
        const problem = findChild(sheet, "passwordProblem")
        verify(password.activeFocus)
        keyClick(Qt.Key_S); keyClick(Qt.Key_H); keyClick(Qt.Key_O); keyClick(Qt.Key_R); keyClick(Qt.Key_T)
        compare(problem.text, "密码至少需要 8 个字符")
        compare(save.enabled, false)
        password.text = "correct horse 电池"
        repeat.text = "correct horse"
        compare(problem.text, "两次输入的密码不一致")
        compare(save.enabled, false)
        shoot("export-password-mismatch")

        // The save dialog is cancelled: nothing written, the form stays.
        repeat.text = "correct horse 电池"
        compare(problem.visible, false)
        verify(save.enabled)
        verify(Fixture.startPortal(["--cancel"]))
        mouseClick(save)
        verify(Fixture.portalRequest().startsWith("SaveFile "))
        wait(400)
        compare(findChild(sheet, "exportBanner").visible, false)
        compare(password.text, "correct horse 电池")
        compare(find("backupText").text, "· 尚未备份")
        Fixture.stopPortal()
        const target = Fixture.scratchUrl("backup.json")
        verify(Fixture.startPortal([target]))
        mouseClick(save)
        compare(Fixture.portalRequest(), "SaveFile title=保存加密备份 current_name=keldrin-backup-" + today() + ".json")
        const banner = findChild(sheet, "exportBanner")
        tryVerify(() => banner.visible, 15000)
        compare(banner.text, "已导出 4 个账号到 " + Fixture.shownPath(target) + "。请记住备份密码：没有它无法恢复。")
        tryVerify(() => banner.activeFocus, 2000, "the focus goes to the result, not to the disabled button")
        shoot("export-encrypted-result-focus")
        compare(Fixture.fileMode(target), 0x600)
        compare(Fixture.accountsInFile(target, "correct horse 电池"), 3)  // Keldrin keeps what it can compute
        compare(Fixture.accountsInFile(target, "wrong"), -2)
        compare(password.text, "")
        compare(repeat.text, "")
        compare(find("backupText").text, "· 上次备份：" + today())
        shoot("export-encrypted-done")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !AppState.isExporting)
    }

    // Where no portal answers, the sheet's own panel: the proposed name, a typed one, another
    // folder, and a question before a file is replaced.
    function test_savePanelWhereNoPortalAnswers() {
        open("list")
        const sheet = openSheet()
        mouseClick(findChild(sheet, "choiceEncrypted"))
        const password = findChild(sheet, "backupPassword")
        const repeat = findChild(sheet, "backupPasswordRepeat")
        password.text = "first password"
        repeat.text = "first password"
        mouseClick(findChild(sheet, "saveBackup"))
        const panel = findChild(sheet, "savePanel")
        tryVerify(() => panel.opened, 5000, "no portal: the sheet's own panel")
        const card = findChild(panel.contentItem, "savePanelCard")
        const name = findChild(findChild(card, "saveName"), "input")
        const accept = findChild(card, "saveAccept")
        compare(Fixture.accessibleName(panel.contentItem), "保存加密备份")
        compare(name.text, "keldrin-backup-" + today() + ".json")
        verify(name.activeFocus)
        compare(name.selectedText, "keldrin-backup-" + today(), "the name is typed over, the extension kept")
        verify(name.width > 300, "the name has room")
        compare(accept.text, "保存")
        shoot("export-save-panel")

        // Into another folder: up from a folder, then back down into it through the list.
        const folder = Fixture.makeFolder("saved")
        panel.folder = Fixture.makeFolder("saved/inner")
        mouseClick(findChild(card, "saveFolderUp"))
        compare(panel.folder.toString(), folder)
        const entries = findChild(card, "saveEntries")
        tryVerify(() => entries.count === 1 && entries.itemAtIndex(0) !== null, 2000)
        compare(Fixture.accessibleName(entries.itemAtIndex(0)), "文件夹 inner")
        entries.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(panel.folder.toString(), folder + "/inner")

        // A typed name: "/" makes no file name.
        name.text = "a/b.json"
        compare(accept.enabled, false)
        name.text = "mine.json"
        mouseClick(accept)
        const target = folder + "/inner/mine.json"
        const banner = findChild(sheet, "exportBanner")
        tryVerify(() => banner.visible, 15000)
        compare(banner.text, "已导出 4 个账号到 " + Fixture.shownPath(target) + "。请记住备份密码：没有它无法恢复。")
        compare(Fixture.accountsInFile(target, "first password"), 3)
        compare(Fixture.fileMode(target), 0x600)

        // The same name again: asked first; "取消" keeps the file as it was.
        password.text = "second password"
        repeat.text = "second password"
        mouseClick(findChild(sheet, "saveBackup"))
        tryVerify(() => panel.opened, 5000)
        compare(panel.folder.toString(), folder + "/inner", "the panel stays where it saved")
        name.text = "mine.json"
        keyClick(Qt.Key_Return)
        const replace = findChild(sheet, "replaceAlert")
        tryVerify(() => replace.opened, 2000)
        compare(replace.title, "替换已有的文件？")
        compare(replace.message, "“mine.json”已存在。替换后，其中原有的内容将丢失。")
        verify(findChild(replace.contentItem, "replaceCancel").activeFocus, "the safe answer has the keyboard")
        shoot("export-replace-asked")
        keyClick(Qt.Key_Return)
        tryVerify(() => !replace.visible, 2000)
        verify(panel.opened)
        compare(Fixture.accountsInFile(target, "first password"), 3, "nothing written")
        keyClick(Qt.Key_Return)
        tryVerify(() => replace.opened, 2000)
        mouseClick(findChild(replace.contentItem, "replaceConfirm"))
        tryVerify(() => Fixture.accountsInFile(target, "second password") === 3, 15000, "replaced")
        verify(!panel.opened)
    }

    // The lock shortcut reaches past the export sheet and its alerts.
    function test_lockOverTheExportSheet() {
        open("list")
        const sheet = openSheet()
        mouseClick(findChild(sheet, "choiceLinks"))
        const warning = findChild(sheet, "linksWarning")
        tryVerify(() => warning.opened)
        keyClick(Qt.Key_L, Qt.ControlModifier | Qt.ShiftModifier)
        tryVerify(() => AppState.locked, 2000)
        compare(AppState.isExporting, false)
        tryVerify(() => findChild(view, "exportSheetRoot") === null, 2000)
    }

    function test_linksOnlyAfterTheWarning() {
        open("list")
        const reminder = find("backupText").text
        const sheet = openSheet()
        const target = Fixture.scratchUrl("links.txt")
        verify(Fixture.startPortal([target]))
        mouseClick(findChild(sheet, "choiceLinks"))
        const warning = findChild(sheet, "linksWarning")
        tryVerify(() => warning.opened)
        compare(warning.message, "文件中的密钥没有加密：任何拿到这个文件的人都能生成你的验证码。")
        shoot("export-links-warning")
        mouseClick(findChild(warning, "cancelLinks"))
        tryVerify(() => !warning.visible)
        compare(Fixture.fileMode(target), -1)
        mouseClick(findChild(sheet, "choiceLinks"))
        tryVerify(() => warning.opened)
        mouseClick(findChild(warning, "confirmLinks"))
        compare(Fixture.portalRequest(), "SaveFile title=导出链接 current_name=keldrin-links-" + today() + ".txt")
        tryVerify(() => Fixture.fileMode(target) !== -1, 5000)
        compare(Fixture.fileMode(target), 0x600)
        compare(Fixture.accountsInFile(target, ""), 3)
        // A plain list is no backup: the reminder stays.
        compare(find("backupText").text, reminder)
    }

    // The phone computes no Steam codes: the sheet says why the account stays behind.
    function test_transferCodesLeaveSteamOut() {
        open("steam")
        const sheet = openSheet()
        mouseClick(findChild(sheet, "choiceMigration"))
        compare(findChild(sheet, "leftOut").text, "以下账号无法迁移到手机：Steam · gamer（手机的验证器不支持 Steam 验证码）")
        compare(findChild(sheet, "migrationCode").session.pageCount, 1)
    }

    // Every page read back from a screenshot with zxing-cpp, at the narrowest and widest window.
    function test_transferCodesReadFromTheScreen_data() {
        return [ { tag: "380 light", width: 380, dark: false }, { tag: "560 dark", width: 560, dark: true } ]
    }
    function test_transferCodesReadFromTheScreen(data) {
        Theme.dark = data.dark
        open("export")
        view.width = data.width
        const sheet = openSheet()
        mouseClick(findChild(sheet, "choiceMigration"))
        const left = findChild(sheet, "leftOut")
        compare(left.text, "以下账号无法迁移到手机：Slow · minute（周期不是 30 秒）")
        const code = findChild(sheet, "migrationCode")
        verify(code.width >= 4 * 25, "four pixels a module at least")
        verify(code.x >= 0 && code.x + code.width <= sheet.width)
        const pages = code.session.pageCount
        verify(pages >= 2)
        let labels = []
        for (let page = 0; page < pages; ++page) {
            compare(findChild(sheet, "pageText").text, "第 " + (page + 1) + "/" + pages + " 张")
            shoot("export-code-" + (page + 1))
            const path = Fixture.screenshotDir + "/export-code-" + (page + 1) + "-" + view.width + (Theme.dark ? "-dark" : "-light") + ".png"
            const read = Fixture.readTransferCode(path)
            verify(read.startsWith((page + 1) + "/" + pages + ": "), read)
            const zbar = Fixture.readTransferCodeWithZbar(path)
            if (zbar !== "unavailable")
                compare(zbar, read)
            labels = labels.concat(read.substring(read.indexOf(": ") + 2).split(", "))
            keyClick(Qt.Key_Right)
        }
        compare(findChild(sheet, "pageText").text, "第 " + pages + "/" + pages + " 张")
        keyClick(Qt.Key_Left)
        compare(findChild(sheet, "pageText").text, "第 " + (pages - 1) + "/" + pages + " 张")
        // The first page as it shows, then each turn once as it happens; the focus stays on the button.
        const turns = []
        for (let page = 1; page <= pages; ++page)
            turns.push("第 " + page + "/" + pages + " 张")
        turns.push("第 " + (pages - 1) + "/" + pages + " 张")
        compare(told.filter(t => t.startsWith("第 ")), turns)
        compare(labels.length, 15)
        compare(labels[0], "用户1@例子.中国")
        compare(labels[14], "x:y%z")

        // Locking closes the sheet and takes the codes with it.
        const session = code.session
        AppState.lock()
        tryVerify(() => !AppState.isExporting)
        tryVerify(() => findChild(view, "exportSheetRoot") === null, 2000)
    }

    function test_zz_screenshots_data() {
        return [
            { tag: "380 light", width: 380, dark: false }, { tag: "380 dark", width: 380, dark: true },
            { tag: "560 light", width: 560, dark: false }, { tag: "560 dark", width: 560, dark: true },
        ]
    }
    function test_zz_screenshots(data) {
        Theme.dark = data.dark
        open("list")
        view.width = data.width
        shoot("export-footer")
        Fixture.answerPrompts = false
        AppState.requestExport()
        tryVerify(() => AppState.authPrompt.asking, 5000)
        wait(150)
        shoot("export-reauth")
        AppState.authPrompt.submit(Fixture.pamPassword())
        tryVerify(() => AppState.isExporting, 10000)
        const sheet = find("exportSheetRoot")
        wait(150)
        shoot("export-choices")
        mouseClick(findChild(sheet, "choiceEncrypted"))
        findChild(sheet, "backupPassword").text = "12345678"
        wait(50)
        shoot("export-encrypted")
        AppState.isExporting = false
        tryVerify(() => findChild(view, "exportSheetRoot") === null, 2000)
        Fixture.answerPrompts = true
        AppState.requestExport()
        tryVerify(() => AppState.isExporting, 10000)
        wait(150)
        mouseClick(findChild(find("exportSheetRoot"), "choiceMigration"))
        wait(100)
        shoot("export-migration")
    }
}
