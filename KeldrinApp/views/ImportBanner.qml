import QtQuick
import Keldrin

// The sheet's error or progress line, across its full width.
Rectangle {
    id: banner
    property bool isError: false
    property alias text: label.text
    readonly property color tint: isError ? Theme.red : Theme.accent
    readonly property color textTint: isError ? Theme.redText : Theme.accentText

    objectName: isError ? "errorBanner" : "statusBanner"
    height: Math.max(32, label.implicitHeight + 16)
    color: Theme.withAlpha(tint, 0.08)
    // An alert, so that a screen reader reads each new text as it comes.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text
    onTextChanged: if (visible) ScreenReader.announce(banner)
    onVisibleChanged: if (visible) ScreenReader.announce(banner)

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.hPad
        anchors.rightMargin: Theme.hPad
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: banner.isError ? "exclamationmark.triangle.fill" : "info.circle.fill"
            size: 10
            color: banner.textTint
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 6 - 13
            font.pointSize: Theme.pt(11)
            color: banner.textTint
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
