import QtQuick
import QtQuick.Layouts
import Keldrin

// The export sheet's encrypted backup: the password twice, then the save dialog.
Column {
    id: page
    objectName: "encryptedPage"
    required property ExportSession session
    readonly property string passwordText: password.text
    readonly property string problem: session.passwordProblem(password.text, repeat.text)
    signal backRequested()
    function clear() {
        password.clear()
        repeat.clear()
    }
    function takeFocus() { password.forceActiveFocus() }
    spacing: 8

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
        placeholderText: page.session.passwordHint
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
        // Told when the typing pauses, not at the first key.
        tellAfter: 900
        width: parent.width
        // Shown once there is something to judge: a length while typing the first, a mismatch
        // once the second is typed.
        text: page.problem === page.session.mismatchText
              ? (repeat.text.length > 0 ? page.problem : "")
              : (password.text.length > 0 ? page.problem : "")
        visible: text !== ""
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(11)
        color: page.problem === page.session.mismatchText ? Theme.redText : Theme.secondary
    }
    RowLayout {
        width: parent.width
        spacing: 8
        SheetButton { text: "返回"; onClicked: page.backRequested() }
        Item { Layout.fillWidth: true }
        SheetButton {
            id: saveButton
            objectName: "saveBackup"
            text: page.session.working ? "正在加密…" : "保存…"
            prominent: true
            enabled: page.problem === "" && !page.session.working
            onClicked: page.session.chooseFile(page.Window.window)
        }
    }
    Item { width: 1; height: 6 }
}
