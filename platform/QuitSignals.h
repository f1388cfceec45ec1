#pragma once

class QObject;

namespace Platform {

// Turns SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) into QCoreApplication::quit()
// on the GUI thread, so quitting always goes through the event loop and what follows it. Returns
// the object that listens; delete it to stop listening. Call once, after the application exists.
QObject* quitOnSignals();

}  // namespace Platform
