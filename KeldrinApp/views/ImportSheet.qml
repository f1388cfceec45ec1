import QtQuick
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
    Keys.onReturnPressed: sheet.defaultAction()
    Keys.onEnterPressed: sheet.defaultAction()
    // While the result shows, the next key closes the sheet.
    Keys.onPressed: (event) => {
        if (sheet.session.closing) {
            sheet.session.closeNow()
            event.accepted = true
        }
    }
    function defaultAction() {
        if (session.closing)
            session.closeNow()
        else
            body.defaultAction()
    }

    function close() { AppState.isImporting = false }

    // A control reached with Tab in the scrolled body is scrolled into view.
    Connections {
        target: sheet.Window
        function onActiveFocusItemChanged() { body.reveal(sheet.Window.activeFocusItem) }
    }

    // The launcher keeps the one session of this presentation and closes the sheet when it asks.
    readonly property ImportSession session: ImportLauncher.session
    Connections {
        target: sheet.session
        function onAlert() { Desktop.beep() }
        // The keys come here while the result shows, not to a field that would act again.
        function onClosingChanged() { sheet.forceActiveFocus() }
    }

    Component.onCompleted: AppState.errorMessage = ""

    // The window behind is dimmed and takes no clicks, scrolling or hovering while the sheet is up.
    SheetScrim { anchors.fill: parent }

    // Qt 6.4's qmllint does not know StandardKey: the lines that use it say so.
    Shortcut {
        sequences: [StandardKey.Cancel]  // qmllint disable unqualified
        onActivated: sheet.close()
    }
    Shortcut {
        sequences: [StandardKey.Paste]  // qmllint disable unqualified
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
        Behavior on height { NumberAnimation { duration: Theme.resizeDuration; easing.type: Easing.InOutQuad } }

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
                    listName: "添加方式"
                    options: sheet.tabs
                    valueRole: "tab"
                    textRole: "title"
                    iconRole: "icon"
                    segmentPrefix: "importTab_"
                    value: sheet.session.tab
                    onChosen: (tab) => sheet.session.tab = tab
                }
            }

            // Hairline
            Item {
                id: divider
                width: parent.width
                height: 0.6 + 12
                Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
            }

            ImportBody {
                id: body
                width: parent.width
                height: panel.height - y - (banner.visible ? banner.height : 0)
                session: sheet.session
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
