/*
 * Restores, shows and raises a window, then requests focus through X11 with the startup token, or
 * through Qt where X11 is unavailable.
 */
#include "WindowActivation.h"

#include "X11.h"

#include <QString>
#include <QWindow>

namespace Platform {

void bringForward(QWindow* window, const QString& startupId)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (X11::available())
        X11::activate(window, startupId);
    else
        window->requestActivate();
}

}  // namespace Platform
