import QtQuick
import QtQuick.Layouts
import Keldrin

// A failure the app reports, over everything else, until "好" dismisses it.
AlertDialog {
    id: alert
    objectName: "errorDialog"
    z: 30
    title: "出错了"
    message: AppState.errorMessage
    visible: AppState.errorMessage !== ""
    onOpened: dismissError.forceActiveFocus()
    onClosed: AppState.errorMessage = ""

    SheetButton {
        id: dismissError
        objectName: "dismissError"
        Layout.fillWidth: true
        text: "好"
        prominent: true
        onClicked: alert.close()
    }
}
