import QtQuick
import QtQuick.Layouts
import Keldrin

// The export sheet's transfer to a phone: one code at a time, turned with the buttons or the keys.
Column {
    id: page
    objectName: "migrationPage"
    required property ExportSession session
    signal backRequested()
    // The page's first control that can act.
    function takeFocus() { (nextButton.enabled ? nextButton : backButton).forceActiveFocus() }
    spacing: 8

    ReadText {
        objectName: "leftOut"
        width: parent.width
        text: page.session.leftText
        visible: text !== ""
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(11)
        color: Theme.orangeText
        textFormat: Text.PlainText
    }
    ReadText {
        width: parent.width
        text: "在手机验证器中选择“导入账号”，依次扫描每张二维码。"
        visible: page.session.pageCount > 0
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(11)
        color: Theme.secondary
    }
    // Dark on white in either appearance: phones read it that way.
    QrCodeImage {
        id: code
        objectName: "migrationCode"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: page.session.pageCount > 0
        session: page.session
        readonly property int scale: page.session.codeModules > 0
            ? Math.max(page.session.minModulePixels, Math.floor(parent.width / page.session.codeModules)) : 0
        width: page.session.codeModules * scale
        height: width
        Accessible.role: Accessible.Graphic
        Accessible.name: "迁移二维码，" + page.session.pageText
    }
    RowLayout {
        width: parent.width
        visible: page.session.pageCount > 0
        SheetButton {
            objectName: "previousCode"
            text: "上一张"
            enabled: page.session.page > 0
            onClicked: page.session.previousPage()
        }
        ReadText {
            objectName: "pageText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.session.pageText
            font.pointSize: Theme.pt(11.5)
            color: Theme.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // Turning the page leaves the focus on its button: the new page is told.
            onTextChanged: if (page.visible && text !== "") ScreenReader.say(text)
        }
        SheetButton {
            id: nextButton
            objectName: "nextCode"
            text: "下一张"
            enabled: page.session.page + 1 < page.session.pageCount
            onClicked: page.session.nextPage()
        }
    }
    SheetButton { id: backButton; objectName: "codesBack"; text: "返回"; onClicked: page.backRequested() }
    Item { width: 1; height: 6 }
}
