pragma Singleton
import QtQuick
import Keldrin

// Shared measures and colours. Follows the desktop's light or dark preference live.
QtObject {
    property bool dark: Desktop.dark

    // Corner radii, from the largest surface down: alerts and prompts; cards and sheets; framed
    // areas such as the viewfinder; fields and menus; buttons; small buttons and tips; menu lines.
    readonly property real dialogRadius: 12
    readonly property real cardRadius: 11
    readonly property real frameRadius: 10
    readonly property real controlRadius: 8
    readonly property real buttonRadius: 7
    readonly property real smallRadius: 6
    readonly property real lineRadius: 5

    // Animation lengths in ms. Feedback to a press, a hover or a copy comes quickly and settles
    // back more slowly; a part slides to its new place; a panel grows, shrinks or fades; an alert
    // leaves faster than it came.
    readonly property int quickDuration: 120
    readonly property int settleDuration: 220
    readonly property int slideDuration: 160
    readonly property int resizeDuration: 180
    readonly property int dismissDuration: 100
    // Feedback that comes on quickly and settles back: a copied card, its badge.
    function feedbackDuration(on) { return on ? quickDuration : settleDuration }
    readonly property real hPad: 16
    readonly property real codeSize: 26

    readonly property color accent: Qt.rgba(0.298, 0.353, 0.886, 1)
    // Text and icons in the accent colour: darker in the light and lighter in the dark, to read
    // at 4.5 : 1 or better on the canvas and on the accent's own washes.
    readonly property color accentText: dark ? Qt.rgba(0.544, 0.580, 0.926, 1) : Qt.rgba(0.238, 0.282, 0.709, 1)
    readonly property color card: dark ? Qt.rgba(1, 1, 1, 0.055) : Qt.rgba(1, 1, 1, 0.98)
    readonly property color cardHover: dark ? Qt.rgba(1, 1, 1, 0.095) : Qt.rgba(1, 1, 1, 1)
    readonly property color field: dark ? Qt.rgba(1, 1, 1, 0.055) : Qt.rgba(1, 1, 1, 0.92)
    readonly property color subtleFill: dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.045)
    readonly property color hairline: Qt.rgba(Desktop.separatorColor.r, Desktop.separatorColor.g,
                                              Desktop.separatorColor.b, Desktop.separatorColor.a * 0.6)
    readonly property color canvas: dark ? (Desktop.dark ? Desktop.windowColor : "#242426")
                                         : (Desktop.dark ? "#ececec" : Desktop.windowColor)

    // The keyboard's focus ring.
    readonly property color focusRing: accentText

    // White text and icons on the accent and on `destructiveFill`, and the accent while pressed.
    readonly property color labelOnAccent: "white"
    readonly property color accentPressed: Qt.darker(accent, 1.15)
    // Shadows are black at a low opacity; the window behind a sheet or an alert is dimmed.
    readonly property color shadow: "black"
    readonly property color scrim: withAlpha(shadow, dark ? 0.4 : 0.18)
    // The camera's picture is black until it comes, in either appearance; what lies over it is white.
    readonly property color cameraGround: "black"
    readonly property color overCamera: "white"

    // Menus, alerts and help texts float above the window.
    readonly property color popover: dark ? "#323234" : "#fcfcfc"

    // Label colours in decreasing emphasis. Every text a person must read is at least 4.5 : 1 on
    // the canvas, a card or a faint fill, so even the quietest label keeps that; only
    // placeholders and disabled text (`disabledText`, 3 : 1) are fainter. A placeholder that is its field's only label
    // (the search) takes `tertiary`.
    readonly property color primary: dark ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(0, 0, 0, 0.85)
    readonly property color secondary: dark ? Qt.rgba(1, 1, 1, 0.68) : Qt.rgba(0, 0, 0, 0.66)
    readonly property color tertiary: dark ? Qt.rgba(1, 1, 1, 0.6) : Qt.rgba(0, 0, 0, 0.6)
    readonly property color placeholder: dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.3)
    // A disabled control's text: fainter than any label, still 3 : 1 on every ground.
    readonly property color disabledText: dark ? Qt.rgba(1, 1, 1, 0.45) : Qt.rgba(0, 0, 0, 0.5)
    readonly property color quaternary: dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)
    // The warning orange and the red of errors and deleting, as fills and rings; as text they
    // take the readable variants below, and white text sits on `destructiveFill`.
    readonly property color orange: dark ? "#ff9f0a" : "#ff9500"
    readonly property color red: dark ? "#ff453a" : "#ff3b30"
    readonly property color orangeText: dark ? "#ff9f0a" : "#a84d00"
    readonly property color redText: dark ? "#ff7b73" : "#c4001a"
    readonly property color destructiveFill: dark ? "#c9342a" : "#c4001a"

    // Sizes are given in pixels at 96 dpi; fonts take points.
    function pt(px) { return px * 0.75 }
    // A colour at the given opacity.
    function withAlpha(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }
    // The accent at the given opacity: washes, borders and focus rings.
    function accentTint(alpha) { return withAlpha(accent, alpha) }
    // The text colour at the given opacity: tracks and quiet fills.
    function primaryTint(alpha) { return withAlpha(primary, alpha) }
}
