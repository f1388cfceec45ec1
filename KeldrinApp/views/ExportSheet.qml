import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The modal sheet through which accounts leave, in the import sheet's look. One presentation,
// one ExportSession: whatever it showed goes with it.
FocusScope {
    id: sheet
    objectName: "exportSheetRoot"
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "导出账号"

    function close() { AppState.isExporting = false }
    // The code's side at the narrowest window, so a code never needs scrolling.
    readonly property int narrowestCodeSide: Math.min(400, 380 - 16) - 2 * Theme.hPad

    ExportSession {
        id: session
        state: AppState
        onFileChosen: (file) => sheet.write(file)
        onFallbackNeeded: savePanel.ask(session.choice === ExportSession.Links ? "导出链接" : "保存加密备份",
                                        session.defaultFileName())
        onFinished: (written) => {
            if (!written)
                return
            encryptedPage.clear()
            // The result is what comes next: the save button is disabled now.
            exportBanner.forceActiveFocus()
        }
    }

    function write(file) {
        if (session.choice === ExportSession.Encrypted)
            session.writeEncrypted(file, encryptedPage.passwordText)
        else if (session.choice === ExportSession.Links)
            session.writeLinks(file)
    }

    function choose(choice) {
        if (choice === ExportSession.Links) {
            linksWarning.open()
            return
        }
        session.choice = choice
        if (choice === ExportSession.Migration) {
            session.showCodes(sheet.narrowestCodeSide)
            codesPage.takeFocus()
        } else if (choice === ExportSession.Encrypted)
            encryptedPage.takeFocus()
    }

    function back() {
        encryptedPage.clear()
        session.choice = ExportSession.None
        choices.takeFocus()
    }

    SavePanel {
        id: savePanel
        session: session
        nameFilters: session.choice === ExportSession.Links ? ["*.txt"] : ["*.json"]
        onChosen: (file) => sheet.write(file)
    }

    SheetScrim { anchors.fill: parent }

    // Qt 6.4's qmllint does not know StandardKey: the lines that use it say so.
    Shortcut {
        sequences: [StandardKey.Cancel]  // qmllint disable unqualified
        enabled: !linksWarning.visible
        onActivated: sheet.close()
    }
    Shortcut {
        sequences: ["Right", "PgDown"]
        enabled: session.choice === ExportSession.Migration
        onActivated: session.nextPage()
    }
    Shortcut {
        sequences: ["Left", "PgUp"]
        enabled: session.choice === ExportSession.Migration
        onActivated: session.previousPage()
    }

    Rectangle {
        id: panel
        objectName: "exportPanel"
        width: Math.min(400, parent.width - 16)
        height: Math.min(parent.height - 16, stack.implicitHeight)
        anchors.centerIn: parent
        radius: Theme.cardRadius
        color: Theme.canvas
        border.width: 0.6
        border.color: Theme.hairline
        clip: true

        Flickable {
            anchors.fill: parent
            contentHeight: stack.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: stack.implicitHeight > panel.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            Column {
                id: stack
                width: panel.width
                spacing: 0

                SheetHeader {
                    width: parent.width
                    title: "导出账号"
                    closeName: "exportClose"
                    onCloseRequested: sheet.close()
                }

                Rectangle { width: parent.width; height: 0.6; color: Theme.hairline }
                Item { width: 1; height: 12 }

                // The three ways out.
                ExportChoices {
                    id: choices
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.None
                    onChosen: (choice) => sheet.choose(choice)
                }

                ExportPasswordPage {
                    id: encryptedPage
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.Encrypted
                    session: session
                    onBackRequested: sheet.back()
                }

                ExportCodesPage {
                    id: codesPage
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.Migration
                    session: session
                    onBackRequested: sheet.back()
                }

                // Plain links: only after the warning, then straight to the save dialog.
                ExportLinksPage {
                    x: Theme.hPad
                    width: parent.width - 2 * Theme.hPad
                    visible: session.choice === ExportSession.Links
                    session: session
                    onBackRequested: sheet.back()
                }

                ImportBanner {
                    id: exportBanner
                    objectName: "exportBanner"
                    width: parent.width
                    // Read-only, but it can hold the focus after a save, with its ring inside.
                    activeFocusOnTab: visible
                    FocusRing { anchors.margins: 2; targetRadius: 2 }
                    visible: session.errorText !== "" || session.statusText !== ""
                    isError: session.errorText !== ""
                    text: isError ? session.errorText : session.statusText
                }
            }
        }
    }

    LinksWarning {
        id: linksWarning
        parent: sheet
        onConfirmed: {
            session.choice = ExportSession.Links
            session.chooseFile(sheet.Window.window)
        }
        // Turned down: back where the person chose it.
        onClosed: if (session.choice === ExportSession.None) choices.takeFocus(ExportSession.Links)
    }
}
