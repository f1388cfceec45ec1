import QtQuick
import Keldrin

// The lock screen's last line: where the secrets are while the codes are hidden.
Row {
    spacing: 5
    Icon { name: "key.fill"; size: 8.5; color: Theme.tertiary; anchors.verticalCenter: parent.verticalCenter }
    ReadText {
        objectName: "footnote"
        text: "验证码的密钥保存在系统密钥环中，解锁后才会显示"
        font.pointSize: Theme.pt(10)
        color: Theme.tertiary
    }
}
