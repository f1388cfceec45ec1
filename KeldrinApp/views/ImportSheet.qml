import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// qmllint disable unqualified
// (Qt 6.4's qmllint does not see this file's ids from inside its delegates and components.)

// The modal sheet through which accounts come in. One presentation, one ImportSession: the
// collection of a multi-code export and the form contents live exactly as long as the sheet.
FocusScope {
    id: sheet
    objectName: "importSheetRoot"
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "添加账号"

    // The tab bar's tabs, in order.
    readonly property var tabs: [
        { tab: ImportTab.Scan, title: "扫描", icon: "camera" },
        { tab: ImportTab.Image, title: "图片", icon: "photo" },
        { tab: ImportTab.Link, title: "链接", icon: "link" },
        { tab: ImportTab.Manual, title: "手动", icon: "square.and.pencil" },
        { tab: ImportTab.Backup, title: "备份文件", icon: "doc.text" }
    ]
    readonly property int tabPosition: Math.max(0, tabs.findIndex(t => t.tab === sheet.session.tab))

    // Return that no field or button took: the current tab's main action.
    function defaultAction() {
        if (sheet.session.tab === ImportTab.Manual)
            manualContent.add()
        else if (sheet.session.tab === ImportTab.Backup)
            backupContent.defaultAction()
        else if (sheet.session.tab === ImportTab.Link && sheet.session.linkImportable(linkContent.text))
            sheet.session.importLink(linkContent.text)
    }
    Keys.onReturnPressed: defaultAction()
    Keys.onEnterPressed: defaultAction()

    function close() { AppState.isImporting = false }

    // A control reached with Tab in the scrolled body is scrolled into view.
    function reveal(item) {
        const flick = body.contentItem
        let p = item
        while (p && p !== flick)
            p = p.parent
        if (!p)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height
        const maxY = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 8)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(maxY, bottom - flick.height + 8)
    }
    Connections {
        target: sheet.Window
        function onActiveFocusItemChanged() { sheet.reveal(sheet.Window.activeFocusItem) }
    }

    readonly property ImportSession session: ImportLauncher.session
    Connections {
        target: sheet.session
        function onAlert() { Desktop.beep() }
    }

    Component.onCompleted: AppState.errorMessage = ""

    // The window behind is dimmed and takes no clicks, scrolling or hovering while the sheet is up.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.4 : 0.18)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: sheet.close()
    }
    Shortcut {
        sequences: [StandardKey.Paste]
        enabled: sheet.session.tab === ImportTab.Image || (sheet.session.tab === ImportTab.Link && !body.linkEditorFocused)
        onActivated: sheet.session.pasteClipboard()
    }

    Rectangle {
        id: panel
        objectName: "importPanel"
        // 8 clear of the window on each side, however narrow the window.
        width: Math.min(400, parent.width - 16)
        // As tall as its parts: the current tab at rest and the banner while it shows.
        height: Math.min(parent.height - 16,
                         header.height + tabBar.height + divider.height + body.restingHeight
                         + (banner.visible ? banner.height : 0))
        anchors.horizontalCenter: parent.horizontalCenter
        // The top stays put as tabs and banners change the height, so the header never jumps:
        // placed for the tallest tab with a banner, and kept inside the window.
        readonly property real tallest: header.height + tabBar.height + divider.height + body.roomBelow + 32
                                        + Math.max(...body.contents.map(c => c.restingHeight))
        y: Math.max(8, Math.min(Math.round((parent.height - tallest) / 2), parent.height - 8 - height))
        radius: Theme.cardRadius
        color: Theme.canvas
        border.width: 0.6
        border.color: Theme.hairline
        clip: true
        Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

        // A file dropped anywhere on the sheet: a backup opens on its tab, an image is read for
        // its code. The image tab's own zone lies above this one and shows the hover.
        DropArea {
            objectName: "sheetDrop"
            anchors.fill: parent
            onEntered: (drag) => drag.accepted = drag.hasUrls
            onDropped: (event) => {
                if (event.hasUrls && sheet.session.handleDrop(event.urls, new ArrayBuffer(0)))
                    event.accept()
            }
        }

        Column {
            id: stack
            anchors.fill: parent
            spacing: 0

            // Header
            Item {
                id: header
                width: parent.width
                height: 13 + 22 + 11
                ReadText {
                    objectName: "sheetTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.hPad
                    anchors.verticalCenter: closeButton.verticalCenter
                    text: "添加账号"
                    font.pointSize: Theme.pt(13)
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Rectangle {
                    id: closeButton
                    objectName: "importClose"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.hPad
                    y: 13
                    width: 22
                    height: 22
                    radius: 11
                    color: Theme.subtleFill
                    Accessible.role: Accessible.Button
                    Accessible.name: "关闭"
                    Accessible.onPressAction: sheet.close()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: sheet.close()
                    Keys.onReturnPressed: sheet.close()
                    FocusRing { targetRadius: 11 }
                    Icon { anchors.centerIn: parent; name: "xmark"; size: 10; color: Theme.secondary }
                    MouseArea {
                        id: closeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: sheet.close()
                    }
                    HelpTip { shown: closeArea.containsMouse; text: "关闭" }
                }
            }

            // Tab bar
            Item {
                id: tabBar
                width: parent.width
                height: 30 + 12
                Rectangle {
                    id: bar
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    height: 30
                    radius: 8.5
                    color: Theme.subtleFill

                    readonly property real cellWidth: (width - 4 - (sheet.tabs.length - 1) * 2) / sheet.tabs.length

                    // The selected tab's face, sliding between cells.
                    Rectangle {
                        x: 2 + sheet.tabPosition * (bar.cellWidth + 2)
                        y: 2.5
                        width: bar.cellWidth
                        height: 26
                        radius: 6.5
                        color: Qt.rgba(0, 0, 0, 0.1)
                        Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
                    }
                    Rectangle {
                        x: 2 + sheet.tabPosition * (bar.cellWidth + 2)
                        y: 2
                        width: bar.cellWidth
                        height: 26
                        radius: 6.5
                        color: Theme.card
                        Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
                    }

                    Row {
                        x: 2
                        y: 2
                        spacing: 2
                        Repeater {
                            model: sheet.tabs
                            delegate: Item {
                                required property var modelData
                                readonly property bool selected: sheet.session.tab === modelData.tab
                                objectName: "importTab_" + modelData.title
                                width: bar.cellWidth
                                height: 26
                                Accessible.role: Accessible.PageTab
                                Accessible.name: modelData.title
                                Accessible.selected: selected
                                Accessible.onPressAction: sheet.session.tab = modelData.tab
                                activeFocusOnTab: true
                                Keys.onSpacePressed: sheet.session.tab = modelData.tab
                                Keys.onReturnPressed: sheet.session.tab = modelData.tab
                                FocusRing { targetRadius: 6.5 }
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: modelData.icon
                                        size: 9.5
                                        color: selected ? Theme.primary : Theme.secondary
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: modelData.title
                                        font.pointSize: Theme.pt(11.5)
                                        font.weight: selected ? Font.DemiBold : Font.Normal
                                        color: selected ? Theme.primary : Theme.secondary
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: sheet.session.tab = modelData.tab
                                }
                            }
                        }
                    }
                }
            }

            // Hairline
            Item {
                id: divider
                width: parent.width
                height: 0.6 + 12
                Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
            }

            ScrollView {
                id: body
                objectName: "importBody"
                property bool linkEditorFocused: linkContent.editorFocused
                // Each tab's content, by tab.
                readonly property var contents: [scanContent, imageContent, linkContent, manualContent, backupContent]
                readonly property var current: contents[sheet.session.tab]
                width: parent.width
                height: panel.height - y - (banner.visible ? banner.height : 0)
                contentWidth: availableWidth
                // Room below the content; the hairline's 0.6 comes out of it, so that the sheet
                // keeps whole-pixel heights.
                readonly property real roomBelow: 14 - 0.6
                contentHeight: current.implicitHeight + roomBelow
                // What the sheet makes room for; content that grows past it (the manual tab's
                // options) scrolls.
                readonly property real restingHeight: current.restingHeight + roomBelow
                // Shown whenever there is more below, not only while scrolling.
                readonly property bool overflows: contentHeight > height + 0.5
                ScrollBar.vertical.policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                clip: true

                // Every tab stays alive so that its fields survive switching; only the current
                // one shows. The camera alone goes away with its tab.
                Item {
                    x: Theme.hPad
                    width: body.availableWidth - 2 * Theme.hPad
                    height: body.current.implicitHeight

                    Column {
                        id: scanContent
                        objectName: "scanContent"
                        width: parent.width
                        visible: sheet.session.tab === ImportTab.Scan
                        readonly property real restingHeight: implicitHeight
                        spacing: 10
                        Loader {
                            width: parent.width
                            height: 260
                            active: sheet.session.tab === ImportTab.Scan
                            sourceComponent: CameraScannerView {
                                onCodeFound: (text) => sheet.session.ingest(text)
                            }
                        }
                        ReadText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "将验证器二维码对准取景框"
                            font.pointSize: Theme.pt(11)
                            color: Theme.secondary
                        }
                    }
                    ImportImageTab {
                        id: imageContent
                        objectName: "imageContent"
                        width: parent.width
                        visible: sheet.session.tab === ImportTab.Image
                        session: sheet.session
                    }
                    ImportLinkTab {
                        id: linkContent
                        objectName: "linkContent"
                        width: parent.width
                        visible: sheet.session.tab === ImportTab.Link
                        session: sheet.session
                    }
                    ImportManualTab {
                        id: manualContent
                        objectName: "manualContent"
                        width: parent.width
                        visible: sheet.session.tab === ImportTab.Manual
                        session: sheet.session
                        onRevealRequested: item => sheet.reveal(item)
                    }
                    ImportBackupTab {
                        id: backupContent
                        objectName: "backupContent"
                        width: parent.width
                        visible: sheet.session.tab === ImportTab.Backup
                        session: sheet.session
                    }
                }
            }

            ImportBanner {
                id: banner
                width: parent.width
                visible: sheet.session.bannerVisible
                isError: sheet.session.errorText.length > 0
                text: isError ? sheet.session.errorText : sheet.session.statusText
            }
        }
    }
}
