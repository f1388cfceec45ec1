import QtQuick
import QtQuick.Layouts
import Keldrin

// The export sheet's plain links, reached only after the warning: what the file exposes, and
// the save dialog again.
Column {
    id: page
    objectName: "linksPage"
    required property ExportSession session
    signal backRequested()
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
        SheetButton { text: "返回"; onClicked: page.backRequested() }
        Item { Layout.fillWidth: true }
        SheetButton {
            objectName: "saveLinks"
            text: "保存…"
            onClicked: page.session.chooseFile(page.Window.window)
        }
    }
    Item { width: 1; height: 6 }
}
