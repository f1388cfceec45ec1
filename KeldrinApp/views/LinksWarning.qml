import QtQuick
import QtQuick.Layouts
import Keldrin

// The alert before accounts leave as plain links, whose secrets anyone with the file can use.
AlertDialog {
    id: alert
    objectName: "linksWarning"
    title: "导出未加密的链接？"
    message: "文件中的密钥没有加密：任何拿到这个文件的人都能生成你的验证码。"
    signal confirmed()
    onOpened: cancelLinks.forceActiveFocus()

    SheetButton {
        id: cancelLinks
        objectName: "cancelLinks"
        Layout.fillWidth: true
        text: "取消"
        onClicked: alert.close()
    }
    SheetButton {
        objectName: "confirmLinks"
        Layout.fillWidth: true
        text: "仍然导出"
        destructive: true
        onClicked: {
            alert.close()
            alert.confirmed()
        }
    }
}
