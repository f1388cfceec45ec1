import QtQuick
import QtQuick.Dialogs
// The dialog's own file list is built on this module: without it, loading this file fails here,
// where the sheet can say so, instead of crashing inside the dialog.
import Qt.labs.folderlistmodel

// Qt's own file dialog, where the desktop offers no chooser of its own.
FileDialog {
    title: "选择图片"
    fileMode: FileDialog.OpenFiles
    nameFilters: [
        "图片 (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff *.gif *.bmp)",
        "所有文件 (*)"
    ]
}
