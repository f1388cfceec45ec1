import QtQuick
import QtQuick.Controls.Basic
import Keldrin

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

    // Return that no field or button took: the current tab's main action.
    function defaultAction() {
        if (session.tab === ImportTab.Manual)
            manualContent.add()
        else if (session.tab === ImportTab.Backup)
            backupContent.defaultAction()
        else if (session.tab === ImportTab.Link && session.linkImportable(linkContent.text))
            session.importLink(linkContent.text)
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

    ImportSession {
        id: session
        state: AppState
        onCloseRequested: sheet.close()
        onAlert: Desktop.beep()
    }

    Component.onCompleted: {
        session.tab = AppState.importTab
        AppState.errorMessage = ""
    }

    // The window behind is dimmed and takes no clicks, scrolling or hovering while the sheet is up.
    SheetScrim { anchors.fill: parent }

    // Qt 6.4's qmllint does not know StandardKey: the lines that use it say so.
    Shortcut {
        sequences: [StandardKey.Cancel]  // qmllint disable unqualified
        onActivated: sheet.close()
    }
    Shortcut {
        sequences: [StandardKey.Paste]  // qmllint disable unqualified
        enabled: session.tab === ImportTab.Image || (session.tab === ImportTab.Link && !body.linkEditorFocused)
        onActivated: session.pasteClipboard()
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
        Behavior on height { NumberAnimation { duration: Theme.resizeDuration; easing.type: Easing.InOutQuad } }

        // A file dropped anywhere on the sheet: a backup opens on its tab, an image is read for
        // its code. The image tab's own zone lies above this one and shows the hover.
        DropArea {
            objectName: "sheetDrop"
            anchors.fill: parent
            onEntered: (drag) => drag.accepted = drag.hasUrls
            onDropped: (event) => {
                if (event.hasUrls && session.handleDrop(event.urls, new ArrayBuffer(0)))
                    event.accept()
            }
        }

        Column {
            id: stack
            anchors.fill: parent
            spacing: 0

            SheetHeader {
                id: header
                width: parent.width
                title: "添加账号"
                closeName: "importClose"
                onCloseRequested: sheet.close()
            }

            Item {
                id: tabBar
                width: parent.width
                height: 30 + 12
                SegmentedChoice {
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    large: true
                    pageTabs: true
                    options: sheet.tabs
                    valueRole: "tab"
                    textRole: "title"
                    iconRole: "icon"
                    segmentPrefix: "importTab_"
                    value: session.tab
                    onChosen: (tab) => session.tab = tab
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
                readonly property var current: contents[session.tab]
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

                    ImportScanTab {
                        id: scanContent
                        objectName: "scanContent"
                        width: parent.width
                        visible: session.tab === ImportTab.Scan
                        session: session
                    }
                    ImportImageTab {
                        id: imageContent
                        objectName: "imageContent"
                        width: parent.width
                        visible: session.tab === ImportTab.Image
                        session: session
                    }
                    ImportLinkTab {
                        id: linkContent
                        objectName: "linkContent"
                        width: parent.width
                        visible: session.tab === ImportTab.Link
                        session: session
                    }
                    ImportManualTab {
                        id: manualContent
                        objectName: "manualContent"
                        width: parent.width
                        visible: session.tab === ImportTab.Manual
                        session: session
                        onRevealRequested: item => sheet.reveal(item)
                    }
                    ImportBackupTab {
                        id: backupContent
                        objectName: "backupContent"
                        width: parent.width
                        visible: session.tab === ImportTab.Backup
                        session: session
                    }
                }
            }

            ImportBanner {
                id: banner
                width: parent.width
                visible: session.bannerVisible
                isError: session.errorText.length > 0
                text: isError ? session.errorText : session.statusText
            }
        }
    }
}
