import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Keldrin

// "自动备份…": the sheet by keyboard alone, the window's banner and footer while backups fail,
// and a restore on an empty list from the newest backup.
TestCase {
    id: test
    name: "AutoBackup"
    width: 560
    height: 700
    when: windowShown
    visible: true

    readonly property string password: "auto backup pass 1"

    Component { id: contentView; ContentView { width: 420; height: 640 } }

    property var view: null

    function init() {
        Fixture.answerPrompts = true
        AppState.lock()
        Theme.dark = false
    }

    function cleanup() {
        Fixture.stopPortal()
        view = null
        AppState.lock()
        verify(Fixture.store("none"))
    }

    function open(set) {
        verify(Fixture.store(set))
        if (view)
            view.destroy()
        view = createTemporaryObject(contentView, test)
        verify(view)
        tryVerify(() => !AppState.locked && !AppState.busy, 10000)
        tryVerify(() => !find("lockLayer").active, 2000)
    }

    // The sheets are popups: their items lie outside the view's own tree.
    function find(name) {
        const found = findChild(view, name)
        if (found)
            return found
        for (const root of ["autoBackupSheetRoot", "importSheetRoot", "reauthPrompt"]) {
            const popup = findChild(view, root)
            const inside = popup ? findChild(popup.contentItem ? popup.contentItem : popup, name) : null
            if (inside)
                return inside
        }
        return null
    }

    function shoot(name) {
        waitForRendering(view)
        const image = grabImage(view)
        image.save(Fixture.screenshotDir + "/" + name + "-" + view.width + (Theme.dark ? "-dark" : "-light") + ".png")
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    // Turned on with the keyboard alone: the switch, the folder through the portal's folder
    // chooser, the password twice, the number kept; the owner is asked again, and the first
    // backup follows.
    function test_turnOnByKeyboard() {
        open("list")
        const folder = Fixture.makeFolder("sheet-backups")
        view.commandMenu()
        const item = find("autoBackupItem")
        compare(item.text, "自动备份…")
        compare(item.keys, "Ctrl+B")
        verify(item.enabled)
        view.forceActiveFocus()
        keyClick(Qt.Key_B, Qt.ControlModifier)
        tryVerify(() => find("autoBackupPanel") !== null, 2000)
        verify(!item.enabled, "one sheet at a time")
        wait(150)
        compare(Fixture.accessibleName(find("autoBackupSheetRoot")), "自动备份")
        compare(Fixture.accessibleRole(find("autoBackupSheetRoot")), 0x12, "a dialog named by its title")
        const toggle = find("autoBackupEnabled")
        verify(toggle.activeFocus, "the switch has the keyboard")
        verify(findChild(toggle, "focusRing").visible, "and shows it, though no key moved it there")
        compare(Fixture.accessibleName(toggle), "自动备份")
        compare(Fixture.accessibleRole(toggle), 0x2C)  // a check box, with its state
        compare(find("backUpNow").enabled, false, "nothing to back up with yet")
        keyClick(Qt.Key_Space)
        verify(toggle.checked)
        // Once a screen reader runs, Qt gives the control back its own role, a plain button's.
        toggle.Accessible.role = Accessible.Button
        const node = Fixture.accessibleTree(view.Window.window).find(n => n.item === toggle)
        compare(node.role, 0x2C, "still a check box")
        verify(node.checkable && node.checked, "and says it is on")
        compare(find("autoBackupProblem").text, "请选择备份文件夹")
        compare(find("saveAutoBackup").enabled, false)

        verify(Fixture.startPortal([folder]))
        keyClick(Qt.Key_Tab)
        verify(find("chooseBackupFolder").activeFocus)
        compare(Fixture.accessibleName(find("chooseBackupFolder")), "选择备份文件夹")
        keyClick(Qt.Key_Return)
        const request = Fixture.portalRequest()
        verify(request.startsWith("OpenFile title=选择备份文件夹 multiple=false") && request.endsWith(" directory=true"), request)
        tryVerify(() => find("autoBackupFolder").text === Fixture.shownPath(folder), 5000)

        keyClick(Qt.Key_Tab)
        const field = find("autoBackupPassword")
        verify(field.activeFocus)
        compare(field.echoMode, TextInput.Password)
        compare(Fixture.accessibleName(field), "备份密码（至少 8 个字符）")
        typeText("short")
        compare(find("autoBackupProblem").text, "密码至少需要 8 个字符")
        field.text = ""
        typeText(test.password)
        keyClick(Qt.Key_Tab)
        typeText("something else")
        compare(find("autoBackupProblem").text, "两次输入的密码不一致")
        find("autoBackupPasswordRepeat").text = ""
        typeText(test.password)
        compare(find("autoBackupProblem").visible, false)
        keyClick(Qt.Key_Tab)
        const keep = find("autoBackupKeep")
        verify(keep.activeFocus)
        compare(keep.value, 10)
        keyClick(Qt.Key_Down)
        compare(keep.value, 9)
        shoot("autobackup-sheet")

        // Return in the second field saves, as the button does.
        find("autoBackupPasswordRepeat").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => find("autoBackupBanner").visible && find("autoBackupBanner").text === "设置已保存", 15000)
        compare(find("autoBackupPassword").text, "", "the password fields are cleared")
        tryVerify(() => Fixture.autoBackupFiles(folder).length === 1, 20000)
        tryVerify(() => find("autoBackupStatus").text.startsWith("上次备份："), 5000)
        verify(AppState.autoBackup.enabled)
        compare(AppState.autoBackup.keep, 9)
        compare(Fixture.fileMode(folder + "/" + Fixture.autoBackupFiles(folder)[0]), 0x600)
        compare(Fixture.accountsInFile(folder + "/" + Fixture.autoBackupFiles(folder)[0], test.password), 3)
        shoot("autobackup-sheet-done")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !AppState.isConfiguringBackup)
    }

    // A folder that is gone: the window says so with a way to retry and to the settings, the
    // footer says so too, until a retry succeeds.
    function test_failureBannerUntilRetry_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }
    function test_failureBannerUntilRetry(data) {
        Theme.dark = data.dark
        open("list")
        const folder = Fixture.makeFolder("failing-" + data.tag)
        Fixture.enableAutoBackup(folder, test.password)
        tryVerify(() => Fixture.autoBackupFiles(folder).length === 1, 20000)
        tryVerify(() => find("backupText").text.startsWith("· 上次备份："), 5000)
        shoot("autobackup-footer")
        verify(Fixture.renameFolder(folder, folder + "-moved"))
        AppState.autoBackup.backUpNow()
        const banner = find("autoBackupFailure")
        tryVerify(() => banner.visible, 20000)
        compare(find("autoBackupFailureText").text, "自动备份失败：找不到备份文件夹")
        compare(Fixture.accessibleRole(banner), 0x08)  // an alert
        compare(find("backupText").text, "· 自动备份失败")
        compare(AppState.accountCount, 4, "the list is untouched")
        shoot("autobackup-failed")

        find("backupSettings").clicked()
        tryVerify(() => AppState.isConfiguringBackup)
        tryVerify(() => find("autoBackupStatus") !== null, 2000)
        compare(find("autoBackupStatus").text, "自动备份失败：找不到备份文件夹")
        wait(150)
        shoot("autobackup-sheet-failing")
        AppState.isConfiguringBackup = false

        verify(Fixture.renameFolder(folder + "-moved", folder))
        find("retryBackup").clicked()
        tryVerify(() => !banner.visible, 20000)
        compare(Fixture.autoBackupFiles(folder).length, 2)
        verify(find("backupText").text.startsWith("· 上次备份："))
    }

    // A new machine: the keyring is empty, the list too, and the newest backup brings every
    // account back.
    function test_restoreFromTheNewest() {
        open("list")
        const folder = Fixture.makeFolder("restore")
        Fixture.enableAutoBackup(folder, test.password)
        tryVerify(() => Fixture.autoBackupFiles(folder).length === 1, 20000)
        AppState.lock()
        verify(Fixture.deleteVault())
        view.destroy()
        view = createTemporaryObject(contentView, test)
        tryVerify(() => !AppState.locked && !AppState.busy, 10000)
        tryVerify(() => !find("lockLayer").active, 2000)
        const restore = find("restoreButton")
        tryVerify(() => restore && restore.visible, 2000)
        compare(restore.text, "从备份恢复…")
        shoot("autobackup-restore-empty")
        restore.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => AppState.isImporting, 2000)
        tryVerify(() => find("backupFile") && find("backupFile").text.endsWith(Fixture.autoBackupFiles(folder)[0]), 10000)
        const field = findChild(find("backupPassword"), "input")
        tryVerify(() => field.activeFocus, 5000)
        typeText(test.password)
        keyClick(Qt.Key_Return)
        tryVerify(() => find("importBackup") && find("importBackup").visible, 20000)
        compare(find("backupFound").text, "找到 3 个账号")
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.isImporting, 5000)
        compare(AppState.accountCount, 3)
    }
}
