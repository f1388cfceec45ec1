import QtQuick
import Keldrin

// Where a backup file comes in: dropped on the sheet or chosen with the button, with the formats
// it can read, and a spinner while one is read.
Item {
    id: zone
    objectName: "backupZone"
    property bool reading: false
    // The file chooser is open.
    property bool choosing: false
    // The formats read, in words ("支持 Aegis、2FAS…").
    property string formatsText
    signal chooseRequested()
    height: zoneContent.implicitHeight + 40

    Rectangle {
        anchors.fill: parent
        radius: Theme.cardRadius
        color: Theme.withAlpha(Theme.subtleFill, Theme.subtleFill.a * 0.6)
    }
    DashedOutline {
        anchors.fill: parent
        color: Theme.hairline
        lineWidth: 1.2
        radius: Theme.cardRadius
    }
    Column {
        id: zoneContent
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.hPad
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "doc.text"
            size: 30
            color: Theme.secondary
        }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "拖入其他验证器的备份文件"
            font.pointSize: Theme.pt(12)
            font.weight: Font.Medium
            color: Theme.primary
        }
        ReadText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: zone.formatsText
            font.pointSize: Theme.pt(11)
            color: Theme.secondary
        }
        Item { width: 1; height: 2 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: zone.reading
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.secondary
                running: parent.visible
            }
            ReadText {
                text: "正在读取…"
                font.pointSize: Theme.pt(11)
                color: Theme.secondary
            }
        }
        SheetButton {
            objectName: "chooseBackup"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !zone.reading
            text: "选择备份文件…"
            small: true
            enabled: !zone.choosing
            onClicked: zone.chooseRequested()
        }
    }
}
