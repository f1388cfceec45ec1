import QtQuick
import QtQuick.Dialogs
import Qt.labs.folderlistmodel

// Qt's own save dialog, where the desktop offers no chooser of its own.
FileDialog {
    fileMode: FileDialog.SaveFile
}
