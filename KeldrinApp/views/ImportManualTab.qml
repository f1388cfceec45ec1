import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Keldrin

// Lines marked `qmllint disable type` call Qt.callLater, which Qt 6.4's qmllint takes for a
// property that may not be a method.

// One time-based account typed in by hand.
Column {
    id: tab
    required property ImportSession session
    property bool showAdvanced: false
    property int digits: 6
    property int period: 30
    spacing: 9
    // The form with its options closed; opened, they scroll rather than grow the sheet.
    readonly property real restingHeight: implicitHeight - (showAdvanced ? advancedOptions.height : 0) + 15

    // Opened options push the add button down: it is scrolled back into view.
    signal revealRequested(Item item)
    onImplicitHeightChanged: if (showAdvanced) Qt.callLater(() => tab.revealRequested(addButton))  // qmllint disable type

    function add() {
        if (tab.session.manualAddable(secret.text))
            tab.session.addManual(issuer.text, account.text, secret.text, tab.digits, tab.period)
    }

    ImportField { id: issuer; objectName: "issuerField"; width: parent.width; label: "服务商"; placeholder: "例如 GitHub"; onAccepted: tab.add(); onTextChanged: tab.session.clearError() }
    ImportField { id: account; objectName: "accountField"; width: parent.width; label: "账号"; placeholder: "例如 alice@example.com"; onAccepted: tab.add(); onTextChanged: tab.session.clearError() }
    ImportField {
        id: secret
        objectName: "secretField"
        width: parent.width
        label: "密钥"
        placeholder: "Base32，例如 QG7TNR4WLZ2MCVAE"
        monospaced: true
        sensitive: true
        onAccepted: tab.add()
        onTextChanged: tab.session.clearError()
    }

    // Advanced options, collapsed at first.
    Column {
        width: parent.width
        topPadding: 1
        Row {
            objectName: "advancedToggle"
            spacing: 5
            // A disclosure: its state read by ListRow.
            readonly property bool spokenExpanded: tab.showAdvanced
            onSpokenExpandedChanged: ListRow.expandedChanged(this)
            Accessible.role: Accessible.Button
            Accessible.name: "高级选项"
            Accessible.onPressAction: tab.showAdvanced = !tab.showAdvanced
            activeFocusOnTab: true
            Keys.onSpacePressed: tab.showAdvanced = !tab.showAdvanced
            Keys.onReturnPressed: tab.showAdvanced = !tab.showAdvanced
            Text {
                objectName: "decoration"
                anchors.verticalCenter: parent.verticalCenter
                text: "›"
                rotation: tab.showAdvanced ? 90 : 0
                font.pointSize: Theme.pt(12)
                font.weight: Font.DemiBold
                color: Theme.secondary
                Behavior on rotation { NumberAnimation { duration: Theme.quickDuration } }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "高级选项"
                // Around the whole toggle: a Row would place a ring of its own like any other item.
                FocusRing { target: parent.parent; targetRadius: 4; anchors.leftMargin: -3 - parent.x }
                font.pointSize: Theme.pt(11.5)
                font.weight: Font.Medium
                color: Theme.secondary
            }
            TapHandler { onTapped: tab.showAdvanced = !tab.showAdvanced }
        }
        Row {
            id: advancedOptions
            visible: tab.showAdvanced
            topPadding: 8
            spacing: 12
            SegmentedChoice {
                objectName: "digitsChoice"
                caption: "位数"
                options: [6, 8]
                value: tab.digits
                onChosen: (v) => tab.digits = v
            }
            SegmentedChoice {
                objectName: "periodChoice"
                caption: "周期（秒）"
                options: [30, 60]
                value: tab.period
                onChosen: (v) => tab.period = v
            }
        }
    }

    Item {
        width: parent.width
        height: bottomRow.implicitHeight + 6
    RowLayout {
        id: bottomRow
        y: 6
        width: parent.width
        spacing: 10
        ReadText {
            text: "密钥中的空格会自动忽略"
            font.pointSize: Theme.pt(10)
            color: Theme.tertiary
            Layout.alignment: Qt.AlignVCenter
        }
        Item { Layout.fillWidth: true }
        SheetButton {
            id: addButton
            objectName: "addManual"
            text: "添加"
            prominent: true
            Layout.preferredWidth: 84
            enabled: tab.session.manualAddable(secret.text)
            onClicked: tab.add()
        }
    }
    }
}
