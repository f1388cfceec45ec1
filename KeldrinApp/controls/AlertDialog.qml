import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Keldrin

// The window's alerts: a title, a message and the buttons in a small rounded panel over the
// dimmed window. Escape or a click beside it dismisses it, like its cancel button.
Dialog {
    id: alert
    property string message
    default property alias buttons: buttonRow.data

    modal: true
    anchors.centerIn: parent
    width: Math.min(300, parent.width - 40)
    padding: 18
    topPadding: 18
    bottomPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    header: null
    footer: null

    T.Overlay.modal: Rectangle { color: Theme.scrim }
    background: PopoverBackground { radius: Theme.dialogRadius }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.quickDuration; easing.type: Easing.OutQuad }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: Theme.quickDuration; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.dismissDuration }
    }

    // The content's ids are used by its siblings, so creating it at once is intended.
    contentItem: ColumnLayout {  // qmllint disable deferred-property-id
        spacing: 0
        // Read out as an alert when it appears.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.title
        Accessible.description: alert.message
        ReadText {
            objectName: "alertTitle"
            Layout.fillWidth: true
            text: alert.title
            font.pointSize: Theme.pt(13)
            font.weight: Font.DemiBold
            color: Theme.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        ReadText {
            objectName: "alertMessage"
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: TextWrap.keepTail(alert.message)
            visible: text !== ""
            font.pointSize: Theme.pt(11.5)
            color: Theme.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.15
            textFormat: Text.PlainText
        }
        RowLayout {
            id: buttonRow
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 8
        }
    }
}
