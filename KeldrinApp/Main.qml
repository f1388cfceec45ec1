import QtQuick
import QtQuick.Window

Window {
    title: "Keldrin"
    width: 420
    height: 600
    visible: true
}
