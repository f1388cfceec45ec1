import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// Shown when there are no accounts: what can be imported, and the two ways in.
Item {
    id: view

    Column {
        anchors.centerIn: parent
        width: parent.width - 60

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 60
            // The badge with its accent shadow and top gloss, painted once.
            Canvas {
                x: -15
                y: -15
                width: 90
                height: 90
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const square = () => {
                        ctx.beginPath()
                        ctx.roundedRect(15, 15, 60, 60, 17, 17)
                    }
                    ctx.save()
                    ctx.shadowColor = Theme.accentTint(0.3)
                    ctx.shadowBlur = 9
                    ctx.shadowOffsetX = 0
                    ctx.shadowOffsetY = 4
                    const fill = ctx.createLinearGradient(15, 15, 75, 75)
                    fill.addColorStop(0, Theme.accent)
                    fill.addColorStop(1, Theme.accentTint(0.78))
                    ctx.fillStyle = fill
                    square()
                    ctx.fill()
                    ctx.restore()
                    const gloss = ctx.createLinearGradient(0, 15, 0, 45)
                    gloss.addColorStop(0, Theme.withAlpha(Theme.labelOnAccent, 0.3))
                    gloss.addColorStop(1, Theme.withAlpha(Theme.labelOnAccent, 0))
                    ctx.fillStyle = gloss
                    square()
                    ctx.fill()
                }
            }
            Icon { anchors.centerIn: parent; name: "lock.shield.fill"; size: 26; color: Theme.labelOnAccent }
        }
        Item { width: 1; height: 15 }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "添加你的第一个账号"
            font.pointSize: Theme.pt(14)
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Item { width: 1; height: 6 }
        ReadText {
            objectName: "explanation"
            width: parent.width
            text: "支持 Google 验证器的迁移二维码，\n也可以用 Base32 密钥手动添加。"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: fontMetrics.height + 3
            font.pointSize: Theme.pt(11.5)
            color: Theme.secondary
            FontMetrics { id: fontMetrics; font.pointSize: Theme.pt(11.5) }
        }
        Item { width: 1; height: 16 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 7
            Button {
                id: importButton
                objectName: "importButton"
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Accessible.onPressAction: clicked()
                Keys.onEnterPressed: clicked()
                implicitHeight: 28
                implicitWidth: 84 + 20
                leftPadding: 10
                rightPadding: 10
                onClicked: ImportLauncher.open(ImportTab.Scan)
                Accessible.name: "导入验证器"
                Accessible.ignored: !enabled
                background: Rectangle {
                    radius: Theme.smallRadius
                    color: importButton.down ? Theme.accentPressed : Theme.accent
                    FocusRing { target: importButton; targetRadius: Theme.smallRadius; visible: importButton.visualFocus }
                }
                contentItem: Text {
                    text: "导入验证器"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pointSize: Theme.pt(12)
                    font.weight: Font.Medium
                    color: Theme.labelOnAccent
                }
            }
            Button {
                id: manualButton
                objectName: "manualButton"
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Accessible.onPressAction: clicked()
                Keys.onEnterPressed: clicked()
                implicitHeight: 28
                implicitWidth: 72 + 20
                leftPadding: 10
                rightPadding: 10
                onClicked: ImportLauncher.open(ImportTab.Manual)
                Accessible.name: "手动添加"
                Accessible.ignored: !enabled
                background: Rectangle {
                    radius: Theme.smallRadius
                    color: manualButton.down ? Theme.subtleFill : Theme.field
                    border.width: 0.8
                    border.color: Theme.hairline
                    FocusRing { target: manualButton; targetRadius: Theme.smallRadius; visible: manualButton.visualFocus }
                }
                contentItem: Text {
                    text: "手动添加"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pointSize: Theme.pt(12)
                    font.weight: Font.Medium
                    color: Theme.primary
                }
            }
        }
        Item { width: 1; height: 10 }
        // A new machine: the accounts come back from the newest automatic backup.
        SheetButton {
            objectName: "restoreButton"
            anchors.horizontalCenter: parent.horizontalCenter
            small: true
            text: "从备份恢复…"
            Accessible.ignored: !enabled
            onClicked: ImportLauncher.restore()
        }
        Item { width: 1; height: 10 }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "按 Ctrl+N 随时添加"
            font.pointSize: Theme.pt(10)
            color: Theme.tertiary
        }
    }
}
