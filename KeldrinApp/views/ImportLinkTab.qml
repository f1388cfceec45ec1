import QtQuick
import QtQuick.Controls.Basic
import Keldrin

// A pasted export or key link, handed over whole and untrimmed.
Column {
    id: tab
    required property ImportSession session
    readonly property bool editorFocused: editor.activeFocus
    readonly property alias text: editor.text
    spacing: 8
    // The editor with room below it.
    readonly property real restingHeight: implicitHeight + 32

    ReadText {
        text: "粘贴 otpauth-migration:// 或 otpauth:// 链接"
        font.pointSize: Theme.pt(11)
        color: Theme.secondary
    }

    Rectangle {
        width: parent.width
        height: 108
        radius: Theme.controlRadius
        color: Theme.field
        border.width: 0.8
        border.color: Theme.hairline

        ScrollView {
            anchors.fill: parent
            TextArea {
                id: editor
                objectName: "linkEditor"
                padding: 8
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pointSize: Theme.pt(11)
                color: Theme.primary
                selectByMouse: true
                background: null
                Accessible.name: "链接"
                Accessible.description: placeholder.text
                onTextChanged: tab.session.clearError()
                // Links hold no tabs: Tab moves on, as in any other field.
                Keys.onTabPressed: event => editor.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: event => editor.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
        // Over the top-leading corner while the field is truly empty; clicks go through.
        Text {
            id: placeholder
            objectName: "placeholder"
            x: 13
            y: 13
            visible: editor.text.length === 0
            text: "otpauth-migration://offline?data=…"
            font.family: "monospace"
            font.pointSize: Theme.pt(11)
            color: Theme.placeholder
        }
    }

    SheetButton {
        objectName: "importLink"
        text: "导入链接"
        prominent: true
        enabled: tab.session.linkImportable(editor.text)
        onClicked: tab.session.importLink(editor.text)
    }
}
