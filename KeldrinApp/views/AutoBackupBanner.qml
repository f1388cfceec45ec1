import QtQuick
import QtQuick.Layouts
import Keldrin

// Under the command bar while the automatic backups fail: why, "重试" and "设置…". It stays until
// a backup succeeds; a screen reader hears each new reason.
Rectangle {
    id: banner
    objectName: "autoBackupFailure"
    readonly property AutoBackup backups: AppState.autoBackup
    height: visible ? row.implicitHeight + 14 : 0
    color: Theme.withAlpha(Theme.red, 0.08)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: backups.bannerText
    onVisibleChanged: if (visible) ScreenReader.announce(banner)
    Connections {
        target: banner.backups
        function onResultChanged() { if (banner.visible) ScreenReader.announce(banner) }
    }

    RowLayout {
        id: row
        x: Theme.hPad
        width: parent.width - 2 * Theme.hPad
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "exclamationmark.triangle.fill"
            size: 10
            color: Theme.redText
        }
        ReadText {
            objectName: "autoBackupFailureText"
            Layout.fillWidth: true
            text: banner.backups.bannerText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pointSize: Theme.pt(11)
            color: Theme.redText
        }
        SheetButton {
            objectName: "retryBackup"
            small: true
            text: banner.backups.running ? "正在备份…" : "重试"
            busy: banner.backups.running
            enabled: !banner.backups.running
            onClicked: banner.backups.backUpNow()
        }
        SheetButton {
            objectName: "backupSettings"
            small: true
            text: "设置…"
            onClicked: AppState.isConfiguringBackup = true
        }
    }
}
