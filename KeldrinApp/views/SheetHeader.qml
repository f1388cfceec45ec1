import QtQuick
import Keldrin

// The title row of the import and export sheets, with the round button that closes the sheet.
Item {
    id: header
    property string title
    // The close button's object name, for finding it from outside.
    property alias closeName: closeButton.objectName
    signal closeRequested()

    height: 13 + 22 + 11

    ReadText {
        objectName: "sheetTitle"
        anchors.left: parent.left
        anchors.leftMargin: Theme.hPad
        anchors.verticalCenter: closeButton.verticalCenter
        text: header.title
        font.pointSize: Theme.pt(13)
        font.weight: Font.DemiBold
        color: Theme.primary
    }
    HeaderButton {
        id: closeButton
        anchors.right: parent.right
        anchors.rightMargin: Theme.hPad
        y: 13
        round: true
        symbol: "xmark"
        help: "关闭"
        onActivated: header.closeRequested()
    }
}
