#pragma once

namespace Platform::WindowSystem {

// Pinning needs "keep above" and "all desktops", which Wayland gives ordinary windows no way to
// ask for: on a Wayland session the app goes through XWayland, unless QT_QPA_PLATFORM says
// otherwise. Call before the QGuiApplication is built.
void chooseForSession();

}  // namespace Platform::WindowSystem
