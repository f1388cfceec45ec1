import QtQuick

// A card's pointer: a click copies, the right button asks for the menu, and a press moved past
// the desktop's drag distance drags the card to a new place.
MouseArea {
    id: area
    signal copyRequested()
    // Where the right button was pressed, in the area's own coordinates.
    signal menuRequested(real x, real y)
    // `grab` is where the pointer holds the card; `windowY` the pointer's height in the window.
    signal dragStarted(real grab)
    signal dragMoved(real windowY)
    signal dragEnded()
    hoverEnabled: true
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    // The list must not take a drag that moves a card.
    preventStealing: true
    property real pressY: 0
    property bool dragging: false
    property bool dragged: false  // this press became a drag: its release is no click

    onPressed: mouse => {
        pressY = mouse.y
        dragged = false
    }
    onPositionChanged: mouse => {
        if (!pressed || !(mouse.buttons & Qt.LeftButton))
            return
        if (!dragging && Math.abs(mouse.y - pressY) >= Application.styleHints.startDragDistance) {
            dragging = true
            dragged = true
            area.dragStarted(pressY)
        }
        if (dragging)
            area.dragMoved(mapToItem(null, mouse.x, mouse.y).y)
    }
    onReleased: finishDrag()
    onCanceled: finishDrag()
    function finishDrag() {
        if (!dragging)
            return
        dragging = false
        area.dragEnded()
    }
    onClicked: mouse => {
        if (dragged)
            return
        if (mouse.button === Qt.RightButton)
            area.menuRequested(mouse.x, mouse.y)
        else
            area.copyRequested()
    }
}
