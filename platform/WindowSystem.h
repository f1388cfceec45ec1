#pragma once

namespace Platform::WindowSystem {

// Pinning needs "keep above" and "all desktops", which Wayland gives ordinary windows no way to
// ask for: on a Wayland session the app goes through XWayland, unless QT_QPA_PLATFORM says
// otherwise. Call before the QGuiApplication is built.
void chooseForSession();

// A frame goes out in the same wakeup as the change that asked for it and needs nothing back from
// the X server, so a window that changes a few small areas once a second sleeps in between. Each
// setting stays as the environment gives it. Call before the QGuiApplication is built.
void drawInOneWakeup();

}  // namespace Platform::WindowSystem
