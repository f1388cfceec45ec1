#include "WindowPinning.h"

#include "X11.h"

#include <QGuiApplication>
#include <QWindow>

namespace Platform {

namespace {

class SystemWindowPinning final : public WindowPinning {
public:
    bool available() const override
    {
        return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }

    void setPinned(QWindow* window, bool pinned) override
    {
        if (!window)
            return;
        // Qt updates the stacking hint of a shown window in place, without re-creating it.
        window->setFlag(Qt::WindowStaysOnTopHint, pinned);
        X11::setSticky(window, pinned);
    }

    void startMove(QWindow* window) override
    {
        if (window)
            window->startSystemMove();
    }
};

}  // namespace

std::unique_ptr<WindowPinning> WindowPinning::system() { return std::make_unique<SystemWindowPinning>(); }

}  // namespace Platform
