import QtQuick

// A dashed line just inside a rounded rectangle. Drawn by hand: Canvas has no dash setting here.
Canvas {
    id: outline
    property color color: Theme.hairline
    property real lineWidth: 1.2
    property real radius: Theme.frameRadius
    property real dash: 5
    property real gap: 4

    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    // The point at distance `s` along the outline, clockwise from the end of the top-left corner.
    function pointAt(s, x, y, w, h, r) {
        const straightW = w - 2 * r, straightH = h - 2 * r, arc = Math.PI * r / 2
        const legs = [straightW, arc, straightH, arc, straightW, arc, straightH, arc]
        const corners = [[x + w - r, y + r, -Math.PI / 2], [x + w - r, y + h - r, 0],
                         [x + r, y + h - r, Math.PI / 2], [x + r, y + r, Math.PI]]
        for (let i = 0; i < legs.length; ++i) {
            if (s <= legs[i] || i === legs.length - 1) {
                switch (i) {
                case 0: return [x + r + s, y]
                case 2: return [x + w, y + r + s]
                case 4: return [x + w - r - s, y + h]
                case 6: return [x, y + h - r - s]
                default: {
                    const c = corners[(i - 1) / 2], a = c[2] + s / r
                    return [c[0] + r * Math.cos(a), c[1] + r * Math.sin(a)]
                }
                }
            }
            s -= legs[i]
        }
        return [x, y]
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const inset = lineWidth / 2
        const x = inset, y = inset, w = width - lineWidth, h = height - lineWidth
        const r = Math.max(0, Math.min(radius - inset, w / 2, h / 2))
        if (w <= 0 || h <= 0)
            return
        const length = 2 * (w - 2 * r) + 2 * (h - 2 * r) + 2 * Math.PI * r
        ctx.strokeStyle = color
        ctx.lineWidth = lineWidth
        ctx.lineCap = "butt"
        ctx.beginPath()
        for (let start = 0; start < length; start += dash + gap) {
            const end = Math.min(start + dash, length)
            let p = pointAt(start, x, y, w, h, r)
            ctx.moveTo(p[0], p[1])
            for (let s = start + 1; s < end; s += 1) {
                p = pointAt(s, x, y, w, h, r)
                ctx.lineTo(p[0], p[1])
            }
            p = pointAt(end, x, y, w, h, r)
            ctx.lineTo(p[0], p[1])
        }
        ctx.stroke()
    }
}
