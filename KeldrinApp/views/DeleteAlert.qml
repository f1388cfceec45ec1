import QtQuick
import QtQuick.Layouts
import Keldrin

// The question before an account is deleted, opened on the safe answer. Closing it without
// deleting keeps the account.
AlertDialog {
    id: alert
    objectName: "deleteDialog"
    title: "删除这个账号？"
    message: "「" + AppState.deleteCandidateName + "」删除后需要重新导入才能恢复。"
    visible: AppState.hasDeleteCandidate
    // The list it asks about, and the row it asked from: the view comes back to it, or to its
    // neighbour once it is gone.
    required property ReorderableList list
    property int row: -1
    // Whether this time the account went.
    property bool deleted: false
    onAboutToShow: {
        deleted = false
        row = list.focusIndex
    }
    onOpened: cancelDelete.forceActiveFocus()
    onClosed: AppState.cancelDelete()

    SheetButton {
        id: cancelDelete
        objectName: "cancelDelete"
        Layout.fillWidth: true
        text: "取消"
        onClicked: alert.close()
    }
    SheetButton {
        objectName: "confirmDelete"
        Layout.fillWidth: true
        text: "删除"
        destructive: true
        onClicked: {
            alert.deleted = true
            AppState.confirmDelete()
            alert.close()
        }
    }
}
