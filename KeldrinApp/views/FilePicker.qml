import QtQuick
import Keldrin

// Lines marked `qmllint disable type` reach the loaded dialog, whose type is known only at run
// time.

// A file chooser: the desktop's own through the portal, else Qt's dialog, made only when needed so
// that a missing part of Qt shows as a banner, not a crash.
Item {
    id: picker
    property alias kind: chooser.kind
    property alias dialogName: fallback.objectName
    property alias folder: chooser.folder
    readonly property bool open: chooser.open
    signal chosen(var files)
    // Neither the desktop nor Qt could show a chooser.
    signal unavailable()

    function choose() { chooser.choose(Window.window) }

    FileChooser {
        id: chooser
        onChosen: (files) => picker.chosen(files)
        onFallbackNeeded: fallback.show()
    }

    Loader {
        id: fallback
        active: false
        function show() {
            const settings = { title: chooser.title, nameFilters: chooser.nameFilters, multiple: chooser.multiple }
            if (chooser.folder !== "")
                settings.currentFolder = chooser.folderUrl
            setSource("FallbackFileDialog.qml", settings)
            active = true
            if (status === Loader.Ready)
                item.open()  // qmllint disable type
            else
                picker.unavailable()
        }
        Connections {
            target: fallback.item
            function onAccepted() { picker.chosen(fallback.item.selectedFiles) }  // qmllint disable type
        }
    }
}
