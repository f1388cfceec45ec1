#pragma once

class QString;
class QWindow;

namespace Platform::X11 {

// False when the application does not run on X11; then nothing is sent.
bool available();
void setSticky(QWindow* window, bool sticky);
void bell();
// Asks the window manager to focus `window` for the launch that `startupId` names (empty: none),
// and ends that launch's busy feedback.
void activate(QWindow* window, const QString& startupId);

}  // namespace Platform::X11
