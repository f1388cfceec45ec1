import QtQuick
import Keldrin

// Below the list: how many accounts there are and what protects them.
Rectangle {
    id: footer
    height: 30
    color: "transparent"
    Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
    Row {
        x: Theme.hPad
        width: parent.width - 2 * Theme.hPad
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        ReadText {
            id: countText
            objectName: "countText"
            text: AppState.accountCount + " 个账号"
            font.pointSize: Theme.pt(10)
            color: Theme.tertiary
        }
        // Until the first encrypted backup, when the last one was after it, or that the
        // automatic backups fail.
        ReadText {
            id: backupText
            objectName: "backupText"
            text: "· " + AppState.backupReminder
            font.pointSize: Theme.pt(10)
            color: AppState.autoBackup.failing ? Theme.redText : Theme.tertiary
        }
        Item {
            width: parent.width - countText.width - backupText.width - protectionIcon.width - protectionText.width - 20
            height: 1
        }
        Icon {
            id: protectionIcon
            anchors.verticalCenter: parent.verticalCenter
            name: AppState.touchIDAvailable ? "touchid" : "lock.fill"
            size: 9.5
            color: Theme.tertiary
        }
        ReadText {
            id: protectionText
            text: AppState.touchIDAvailable ? "指纹保护" : "设备密码保护"
            font.pointSize: Theme.pt(10)
            color: Theme.tertiary
        }
    }
}
