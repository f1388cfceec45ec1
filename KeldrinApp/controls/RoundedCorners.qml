import QtQuick
import "RoundedPath.js" as RoundedPath

// Rounds the corners of whatever lies beneath by painting the outside of the corners in the
// surrounding colour, then edges the shape with a hairline.
Canvas {
    id: mask
    property color outside: Theme.canvas
    property color edge: "transparent"
    property real edgeWidth: 0.8
    property real radius: Theme.frameRadius

    onOutsideChanged: requestPaint()
    onEdgeChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = outside
        ctx.fillRule = Qt.OddEvenFill
        ctx.path = "M0 0 H" + width + " V" + height + " H0 Z " + RoundedPath.rect(0, 0, width, height, radius)
        ctx.fill()
        const half = edgeWidth / 2
        ctx.strokeStyle = edge
        ctx.lineWidth = edgeWidth
        ctx.path = RoundedPath.rect(half, half, width - edgeWidth, height - edgeWidth, radius - half)
        ctx.stroke()
    }
}
