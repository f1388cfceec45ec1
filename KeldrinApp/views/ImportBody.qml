import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The import sheet's scrolled body: every tab's content, the current one shown, and the current
// tab's main action for Return.
ScrollView {
    id: body
    objectName: "importBody"
    required property ImportSession session

    function defaultAction() {
        if (session.tab === ImportTab.Manual)
            manualContent.add()
        else if (session.tab === ImportTab.Backup)
            backupContent.defaultAction()
        else if (session.tab === ImportTab.Link && session.linkImportable(linkContent.text))
            session.importLink(linkContent.text)
    }

    // Scrolls `item` into view if it lies in the body.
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

    readonly property bool linkEditorFocused: linkContent.editorFocused
    // Each tab's content, by tab.
    readonly property var contents: [scanContent, imageContent, linkContent, manualContent, backupContent]
    readonly property var current: contents[body.session.tab]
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
            visible: body.session.tab === ImportTab.Scan
            session: body.session
        }
        ImportImageTab {
            id: imageContent
            objectName: "imageContent"
            width: parent.width
            visible: body.session.tab === ImportTab.Image
            session: body.session
        }
        ImportLinkTab {
            id: linkContent
            objectName: "linkContent"
            width: parent.width
            visible: body.session.tab === ImportTab.Link
            session: body.session
        }
        ImportManualTab {
            id: manualContent
            objectName: "manualContent"
            width: parent.width
            visible: body.session.tab === ImportTab.Manual
            session: body.session
            onRevealRequested: item => body.reveal(item)
        }
        ImportBackupTab {
            id: backupContent
            objectName: "backupContent"
            width: parent.width
            visible: body.session.tab === ImportTab.Backup
            session: body.session
        }
    }
}
