import QtQuick
import Keldrin

// One of our drawn symbols, tinted; `size` is the symbol's font size.
Canvas {
    id: root
    property string name
    property real size: 12
    property color color: Theme.secondary
    readonly property var shape: Icons.shape(name)

    implicitWidth: Math.ceil(size * 1.25)
    implicitHeight: implicitWidth
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true

    onColorChanged: requestPaint()
    onShapeChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.scale(width / 24, height / 24)
        if (shape.fill) {
            ctx.fillStyle = color
            ctx.fillRule = Qt.OddEvenFill
            ctx.path = shape.fill
            ctx.fill()
        }
        if (shape.stroke) {
            ctx.strokeStyle = color
            ctx.lineWidth = shape.strokeWidth
            ctx.lineCap = "round"
            ctx.lineJoin = "round"
            ctx.path = shape.stroke
            ctx.stroke()
        }
    }
}
