import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// What "导出账号…" brings over the window: first the device owner's prompt, then the export
// sheet. Both hold the keyboard while up and give the focus back when they go.
Item {
    id: layer
    readonly property var prompt: AppState.authPrompt

    Popup {
        id: reauth
        objectName: "reauthPrompt"
        parent: layer
        x: 0
        y: 0
        width: layer.width
        height: layer.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: layer.prompt.active && !AppState.locked
        background: Rectangle { color: Theme.scrim }
        contentItem: Item {
            ReauthPrompt {
                anchors.centerIn: parent
                width: Math.min(300, parent.width - 40)
                prompt: layer.prompt
            }
        }
    }

    Popup {
        id: exportSheet
        objectName: "exportSheet"
        parent: layer
        x: 0
        y: 0
        width: layer.width
        height: layer.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: AppState.isExporting
        background: null
        property Item returnFocus: null
        onAboutToShow: returnFocus = layer.Window.activeFocusItem
        onClosed: {
            if (returnFocus)
                returnFocus.forceActiveFocus()
            returnFocus = null
        }
        contentItem: Loader {
            focus: true
            active: AppState.isExporting
            source: "ExportSheet.qml"
        }
    }
}
