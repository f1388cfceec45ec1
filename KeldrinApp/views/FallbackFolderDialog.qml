import QtQuick
import QtQuick.Dialogs

// Qt's own folder dialog, where the desktop offers no chooser of its own.
FolderDialog {
    title: "选择备份文件夹"
    acceptLabel: "选择"
}
