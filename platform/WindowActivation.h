#pragma once

class QString;
class QWindow;

namespace Platform {

// Shows, raises and focuses a window for a launch that found it already running; `startupId` is
// that launch's startup token, which lets the window manager allow the focus change.
void bringForward(QWindow* window, const QString& startupId);

}  // namespace Platform
