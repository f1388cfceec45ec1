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

}  // namespace Platform::WindowSystem
