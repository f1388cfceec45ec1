import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// Screenshots of export codes, dropped on the zone or chosen in the file dialog.
Item {
    id: tab
    required property ImportSession session
    implicitHeight: zone.height
    // The zone with room below it.
    readonly property real restingHeight: implicitHeight + 38

    Item {
        id: zone
        objectName: "dropZone"
        property bool targeted: drop.containsDrag
        width: parent.width
        height: content.implicitHeight + 44
        readonly property color tint: targeted ? Theme.accent : Theme.hairline

        Rectangle {
            anchors.fill: parent
            radius: Theme.cardRadius
            color: zone.targeted ? Theme.accentTint(0.06)
                                 : Theme.withAlpha(Theme.subtleFill, Theme.subtleFill.a * 0.6)
        }
        // Dashed edge, drawn just inside the zone.
        DashedOutline {
            anchors.fill: parent
            color: zone.tint
            lineWidth: 1.2
            radius: Theme.cardRadius
        }

        Column {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "photo.on.rectangle.angled"
                size: 30
                color: zone.targeted ? Theme.accentText : Theme.secondary
            }
            ReadText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "拖入二维码截图"
                font.pointSize: Theme.pt(12)
                font.weight: Font.Medium
                color: Theme.primary
            }
            ReadText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "账号较多时会分成多张，请依次导入"
                font.pointSize: Theme.pt(11)
                color: Theme.secondary
            }
            Item { width: 1; height: 2 }
            SheetButton {
                objectName: "chooseImages"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "选择图片…"
                small: true
                enabled: !chooser.open
                onClicked: chooser.choose()
            }
        }

        DropArea {
            id: drop
            anchors.fill: parent
            onEntered: (drag) => drag.accepted = drag.hasUrls || drag.formats.some(f => f.startsWith("image/"))
            onDropped: (event) => {
                const imageFormat = event.formats.find(f => f.startsWith("image/"))
                const bytes = !event.hasUrls && imageFormat ? event.getDataAsArrayBuffer(imageFormat) : new ArrayBuffer(0)
                if (tab.session.handleDrop(event.hasUrls ? event.urls : [], bytes))
                    event.accept()
            }
        }
    }

    FilePicker {
        id: chooser
        objectName: "imageChooser"
        dialogName: "fallbackDialog"
        kind: FileChooser.Images
        onChosen: (files) => tab.session.ingestImageFiles(files)
        onUnavailable: tab.session.chooserFailed()
    }
}
