import QtQuick
import QtQuick.Dialogs
// The dialog's own file list is built on this module: without it, loading this file fails here,
// where the sheet can say so, instead of crashing inside the dialog.
import Qt.labs.folderlistmodel

// Qt's own file dialog, where the desktop offers no chooser of its own; its loader sets the title,
// the filters and whether several files may be chosen.
FileDialog {
    property bool multiple: true
    fileMode: multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
}
