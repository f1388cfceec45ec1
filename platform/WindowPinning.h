#pragma once

#include <memory>

class QWindow;

namespace Platform {

// Keeps a window above ordinary windows and, where the desktop has them, on every virtual desktop.
class WindowPinning {
public:
    WindowPinning() = default;
    WindowPinning(const WindowPinning&) = delete;
    WindowPinning& operator=(const WindowPinning&) = delete;
    virtual ~WindowPinning() = default;

    // False where the window system gives ordinary windows no way to stay above (native Wayland):
    // then the views hide the pin instead of offering one that does nothing.
    virtual bool available() const = 0;
    virtual void setPinned(QWindow* window, bool pinned) = 0;
    // Lets the window manager move the window as if its title bar were dragged.
    virtual void startMove(QWindow* window) = 0;

    static std::unique_ptr<WindowPinning> system();
};

}  // namespace Platform
