import QtQuick
import Keldrin

// Shown when the search matches no account: says which text found nothing.
Column {
    objectName: "noResults"
    spacing: 7
    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "magnifyingglass"
        size: 20
        color: Theme.quaternary
    }
    ReadText {
        objectName: "noResultsText"
        width: parent.width - 2 * Theme.hPad
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "没有匹配 “" + AppState.searchQuery + "” 的账号"
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(11.5)
        color: Theme.secondary
    }
}
