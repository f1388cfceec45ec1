import QtQuick
import Keldrin

// An account's two name lines: the issuer in capitals above the account, each on one line and
// as tall in every script, so that every card is as tall.
Column {
    id: names
    property string issuer
    property string label

    Text {
        id: firstLine
        objectName: "firstLine"
        width: parent.width
        text: names.issuer !== "" ? names.issuer.toUpperCase() : names.label
        font.pointSize: Theme.pt(9.5)
        font.weight: Font.DemiBold
        font.letterSpacing: 0.7
        color: Theme.tertiary
        elide: Text.ElideRight
        maximumLineCount: 1
        // The Latin font's line height for every script, so a Chinese name makes no taller row.
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(firstMetrics.height)
        FontMetrics { id: firstMetrics; font: firstLine.font }
    }
    Text {
        id: secondLine
        objectName: "secondLine"
        width: parent.width
        topPadding: 1
        // A blank line still takes its height, so every card is as tall.
        readonly property string shownText: names.issuer !== "" ? names.label : ""
        text: shownText !== "" ? shownText : " "
        opacity: shownText === "" ? 0 : 1
        font.pointSize: Theme.pt(11)
        color: Theme.secondary
        elide: Text.ElideMiddle
        maximumLineCount: 1
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(secondMetrics.height)
        FontMetrics { id: secondMetrics; font: secondLine.font }
    }
}
