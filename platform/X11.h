#pragma once

class QWindow;

namespace Platform::X11 {

// False when the application does not run on X11; then nothing is sent.
bool available();
void setSticky(QWindow* window, bool sticky);
void bell();

}  // namespace Platform::X11
