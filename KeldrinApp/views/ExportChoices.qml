import QtQuick
import Keldrin

// The export sheet's first page: the three ways accounts can leave, the unencrypted one marked.
Column {
    id: choices
    objectName: "exportChoices"
    signal chosen(int choice)
    // The first choice, or the one given.
    function takeFocus(choice) { (choice === ExportSession.Links ? linksChoice : firstChoice).forceActiveFocus() }
    spacing: 8

    ExportChoice {
        id: firstChoice
        objectName: "choiceEncrypted"
        width: parent.width
        focus: true
        title: "加密备份"
        explanation: "用密码加密的 Aegis 文件，其他验证器和 Keldrin 都能打开"
        onChosen: choices.chosen(ExportSession.Encrypted)
    }
    ExportChoice {
        objectName: "choiceMigration"
        width: parent.width
        title: "迁移到手机"
        explanation: "显示二维码，用手机上的验证器逐张扫描"
        onChosen: choices.chosen(ExportSession.Migration)
    }
    ExportChoice {
        id: linksChoice
        objectName: "choiceLinks"
        width: parent.width
        title: "纯文本链接（未加密）"
        explanation: "每行一个 otpauth 链接，密钥以明文保存"
        warning: true
        onChosen: choices.chosen(ExportSession.Links)
    }
    Item { width: 1; height: 6 }
}
