#include "WindowSystem.h"

#include <QByteArray>
#include <QtGlobal>

namespace Platform::WindowSystem {

void chooseForSession()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Native Wayland stays the fallback for a session without XWayland (then the pin is hidden).
    if (wayland)
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

void drawInOneWakeup()
{
    // Qt waits 5 ms after a change before it draws, to gather more: a second wakeup for each
    // frame. Changes made in one pass of the event loop are gathered all the same.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // Through shared memory, the X11 backing store waits for a round trip to the server before
    // it paints again an area the server may still be reading: the same rings every step, so two
    // threads wake for each. The few small areas that change cost as little over the socket.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace Platform::WindowSystem
