import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// The import sheet over the window. It holds the keyboard while it is up: it takes the focus
// from whatever had it, Tab stays inside it, and whoever places it gives the focus back on close.
Popup {
    objectName: "importSheet"
    // Level with Qt's own file dialog, which the sheet opens where no portal answers: the one
    // opened last shows on top.
    z: 0
    x: 0
    y: 0
    padding: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: AppState.isImporting
    background: null
    contentItem: Loader {
        focus: true
        active: AppState.isImporting
        source: "ImportSheet.qml"
    }
}
