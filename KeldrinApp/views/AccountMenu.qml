import QtQuick
import Keldrin

// A card's menu: copy the code, the next code of a counter, delete.
AppMenu {
    id: menu
    objectName: "rowMenu"
    property bool unsupported: false
    property bool counterBased: false
    signal copyRequested()
    signal advanceRequested()
    signal deleteRequested()

    AppMenuItem {
        objectName: "copyItem"
        text: "复制验证码"
        enabled: !menu.unsupported
        onTriggered: menu.copyRequested()
    }
    AppMenuItem {
        objectName: "advanceItem"
        text: "生成下一个验证码"
        visible: menu.counterBased
        onTriggered: menu.advanceRequested()
    }
    AppMenuSeparator {}
    AppMenuItem {
        objectName: "deleteItem"
        text: "删除"
        destructive: true
        onTriggered: menu.deleteRequested()
    }
}
