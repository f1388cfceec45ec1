import QtQuick
import Keldrin

// The import sheet's camera tab: the live scanner, which runs only while this tab is shown. The
// scanner's file is loaded by name, so the camera's module (and Qt Multimedia) is opened the first
// time the tab shows, not with the window.
Column {
    id: tab
    required property ImportSession session
    readonly property real restingHeight: implicitHeight
    spacing: 10

    Loader {
        id: scanner
        width: parent.width
        height: 260
        active: tab.session.tab === ImportTab.Scan
        source: "CameraScannerView.qml"
    }
    Connections {
        target: scanner.item
        ignoreUnknownSignals: true
        function onCodeFound(text) { tab.session.ingest(text) }
    }
    ReadText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "将验证器二维码对准取景框"
        font.pointSize: Theme.pt(11)
        color: Theme.secondary
    }
}
