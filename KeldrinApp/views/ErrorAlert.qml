import QtQuick
import QtQuick.Layouts
import Keldrin

// A failure the app reports (or a merge of another program's changes), over everything else,
// until "好" dismisses it.
AlertDialog {
    id: alert
    objectName: "errorDialog"
    z: 30
    title: AppState.alertTitle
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
