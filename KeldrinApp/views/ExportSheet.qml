import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Keldrin

// qmllint disable unqualified
// (Qt 6.4's qmllint does not see this file's ids from inside its delegates and components.)

// The modal sheet through which accounts leave, in the import sheet's look. One presentation,
// one ExportSession: whatever it showed goes with it.
FocusScope {
    id: sheet
    objectName: "exportSheetRoot"
    focus: true

    function close() { AppState.isExporting = false }
    // The code's side at the narrowest window, so a code never needs scrolling.
    readonly property int narrowestCodeSide: Math.min(400, 380 - 16) - 2 * Theme.hPad

    ExportSession {
        id: session
        state: AppState
        onFileChosen: (file) => sheet.write(file)
        onFallbackNeeded: {
            saveDialog.currentFile = saveDialog.currentFolder + "/" + session.defaultFileName()
            saveDialog.open()
        }
        onFinished: (written) => {
            if (written) {
                password.clear()
                repeat.clear()
            }
        }
    }

    function write(file) {
        if (session.choice === ExportSession.Encrypted)
            session.writeEncrypted(file, password.text)
        else if (session.choice === ExportSession.Links)
            session.writeLinks(file)
    }

    function choose(choice) {
        if (choice === ExportSession.Links) {
            linksWarning.open()
            return
        }
        session.choice = choice
        if (choice === ExportSession.Migration)
            session.showCodes(sheet.narrowestCodeSide)
        else if (choice === ExportSession.Encrypted)
            password.forceActiveFocus()
    }

    function back() {
        password.clear()
        repeat.clear()
        session.choice = ExportSession.None
    }

    Loader {
        id: saveDialogLoader
        active: true
        sourceComponent: SaveFileDialog {
            title: session.choice === ExportSession.Links ? "导出链接" : "保存加密备份"
            onAccepted: sheet.write(selectedFile)
        }
    }
    readonly property var saveDialog: saveDialogLoader.item

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.4 : 0.18)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: !linksWarning.visible
        onActivated: sheet.close()
    }
    Shortcut {
        sequences: ["Right", "PgDown"]
        enabled: session.choice === ExportSession.Migration
        onActivated: session.nextPage()
    }
    Shortcut {
        sequences: ["Left", "PgUp"]
        enabled: session.choice === ExportSession.Migration
        onActivated: session.previousPage()
    }

    Rectangle {
        id: panel
        objectName: "exportPanel"
        width: Math.min(400, parent.width - 16)
        height: Math.min(parent.height - 16, stack.implicitHeight)
        anchors.centerIn: parent
        radius: Theme.cardRadius
        color: Theme.canvas
        border.width: 0.6
        border.color: Theme.hairline
        clip: true

        Flickable {
            anchors.fill: parent
            contentHeight: stack.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: stack.implicitHeight > panel.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            Column {
                id: stack
                width: panel.width
                spacing: 0

                // Header
                Item {
                    width: parent.width
                    height: 13 + 22 + 11
                    ReadText {
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.hPad
                        anchors.verticalCenter: closeButton.verticalCenter
                        text: "导出账号"
                        font.pointSize: Theme.pt(13)
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    Rectangle {
                        id: closeButton
                        objectName: "exportClose"
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.hPad
                        y: 13
                        width: 22
                        height: 22
                        radius: 11
                        color: Theme.subtleFill
                        Accessible.role: Accessible.Button
                        Accessible.name: "关闭"
                        Accessible.onPressAction: sheet.close()
                        activeFocusOnTab: true
                        Keys.onSpacePressed: sheet.close()
                        Keys.onReturnPressed: sheet.close()
                        FocusRing { targetRadius: 11 }
                        Icon { anchors.centerIn: parent; name: "xmark"; size: 10; color: Theme.secondary }
                        MouseArea {
                            id: closeArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: sheet.close()
                        }
                        HelpTip { shown: closeArea.containsMouse; text: "关闭" }
                    }
                }

                Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
                Item { width: 1; height: 12 }

                // The three ways out.
                Column {
                    objectName: "exportChoices"
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.None
                    spacing: 8
                    ExportChoice {
                        objectName: "choiceEncrypted"
                        width: parent.width
                        focus: true
                        title: "加密备份"
                        explanation: "用密码加密的 Aegis 文件，其他验证器和 Keldrin 都能打开"
                        onChosen: sheet.choose(ExportSession.Encrypted)
                    }
                    ExportChoice {
                        objectName: "choiceMigration"
                        width: parent.width
                        title: "迁移到手机"
                        explanation: "显示二维码，用手机上的验证器逐张扫描"
                        onChosen: sheet.choose(ExportSession.Migration)
                    }
                    ExportChoice {
                        objectName: "choiceLinks"
                        width: parent.width
                        title: "纯文本链接（未加密）"
                        explanation: "每行一个 otpauth 链接，密钥以明文保存"
                        warning: true
                        onChosen: sheet.choose(ExportSession.Links)
                    }
                    Item { width: 1; height: 6 }
                }

                // Encrypted backup: the password twice, then the save dialog.
                Column {
                    id: encryptedPage
                    objectName: "encryptedPage"
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.Encrypted
                    spacing: 8
                    readonly property string problem: session.passwordProblem(password.text, repeat.text)
                    ReadText {
                        width: parent.width
                        text: "备份文件用这个密码加密。导入时需要输入它。"
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: Theme.secondary
                    }
                    PasswordField {
                        id: password
                        objectName: "backupPassword"
                        width: parent.width
                        placeholderText: "备份密码（至少 8 个字符）"
                    }
                    PasswordField {
                        id: repeat
                        objectName: "backupPasswordRepeat"
                        width: parent.width
                        placeholderText: "再次输入密码"
                        onAccepted: if (saveButton.enabled) saveButton.clicked()
                    }
                    ReadText {
                        objectName: "passwordProblem"
                        alert: true
                        width: parent.width
                        // Shown once there is something to judge: a length while typing the
                        // first, a mismatch once the second is typed.
                        text: encryptedPage.problem === session.mismatchText
                              ? (repeat.text.length > 0 ? encryptedPage.problem : "")
                              : (password.text.length > 0 ? encryptedPage.problem : "")
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: encryptedPage.problem === session.mismatchText ? Theme.redText : Theme.secondary
                    }
                    RowLayout {
                        width: parent.width
                        spacing: 8
                        SheetButton { text: "返回"; onClicked: sheet.back() }
                        Item { Layout.fillWidth: true }
                        SheetButton {
                            id: saveButton
                            objectName: "saveBackup"
                            text: session.working ? "正在加密…" : "保存…"
                            prominent: true
                            enabled: encryptedPage.problem === "" && !session.working
                            onClicked: session.chooseFile(sheet.Window.window)
                        }
                    }
                    Item { width: 1; height: 6 }
                }

                // Phone transfer: one code at a time.
                Column {
                    objectName: "migrationPage"
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.Migration
                    spacing: 8
                    ReadText {
                        objectName: "leftOut"
                        width: parent.width
                        text: session.leftText
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: Theme.orangeText
                        textFormat: Text.PlainText
                    }
                    ReadText {
                        width: parent.width
                        text: "在手机验证器中选择“导入账号”，依次扫描每张二维码。"
                        visible: session.pageCount > 0
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: Theme.secondary
                    }
                    // Dark on white in either appearance: phones read it that way.
                    QrCodeImage {
                        id: code
                        objectName: "migrationCode"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: session.pageCount > 0
                        session: session
                        readonly property int scale: session.codeModules > 0
                            ? Math.max(session.minModulePixels, Math.floor(parent.width / session.codeModules)) : 0
                        width: session.codeModules * scale
                        height: width
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "迁移二维码，" + session.pageText
                    }
                    RowLayout {
                        width: parent.width
                        visible: session.pageCount > 0
                        SheetButton {
                            objectName: "previousCode"
                            text: "上一张"
                            enabled: session.page > 0
                            onClicked: session.previousPage()
                        }
                        ReadText {
                            objectName: "pageText"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: session.pageText
                            font.pointSize: Theme.pt(11.5)
                            color: Theme.primary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        SheetButton {
                            objectName: "nextCode"
                            text: "下一张"
                            enabled: session.page + 1 < session.pageCount
                            onClicked: session.nextPage()
                        }
                    }
                    SheetButton { text: "返回"; onClicked: sheet.back() }
                    Item { width: 1; height: 6 }
                }

                // Plain links: only after the warning, then straight to the save dialog.
                Column {
                    objectName: "linksPage"
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.Links
                    spacing: 8
                    ReadText {
                        width: parent.width
                        text: "文件中的密钥没有加密：任何拿到这个文件的人都能生成你的验证码。"
                        wrapMode: Text.Wrap
                        font.pointSize: Theme.pt(11)
                        color: Theme.secondary
                    }
                    RowLayout {
                        width: parent.width
                        SheetButton { text: "返回"; onClicked: sheet.back() }
                        Item { Layout.fillWidth: true }
                        SheetButton {
                            objectName: "saveLinks"
                            text: "保存…"
                            onClicked: session.chooseFile(sheet.Window.window)
                        }
                    }
                    Item { width: 1; height: 6 }
                }

                ImportBanner {
                    objectName: "exportBanner"
                    width: parent.width
                    visible: session.errorText !== "" || session.statusText !== ""
                    isError: session.errorText !== ""
                    text: isError ? session.errorText : session.statusText
                }
            }
        }
    }

    AlertDialog {
        id: linksWarning
        objectName: "linksWarning"
        parent: sheet
        title: "导出未加密的链接？"
        message: "文件中的密钥没有加密：任何拿到这个文件的人都能生成你的验证码。"
        SheetButton {
            objectName: "cancelLinks"
            Layout.fillWidth: true
            text: "取消"
            onClicked: linksWarning.close()
        }
        SheetButton {
            objectName: "confirmLinks"
            Layout.fillWidth: true
            text: "仍然导出"
            destructive: true
            onClicked: {
                linksWarning.close()
                session.choice = ExportSession.Links
                session.chooseFile(sheet.Window.window)
            }
        }
    }
}
