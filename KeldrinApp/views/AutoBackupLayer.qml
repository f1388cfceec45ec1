import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// What "自动备份…" brings over the window: the sheet of the automatic backups. It holds the
// keyboard while up and gives the focus back when it goes; the owner's prompt that turning the
// backups on asks for is the export layer's, above it.
Item {
    id: layer

    Popup {
        id: sheet
        objectName: "autoBackupSheet"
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
        visible: AppState.isConfiguringBackup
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
            active: AppState.isConfiguringBackup
            source: "AutoBackupSheet.qml"
        }
    }
}
