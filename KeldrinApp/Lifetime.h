#pragma once

class AppState;
class QGuiApplication;

namespace Platform {
class SingleInstance;
}

// Runs the application until it quits (window closed, logout, SIGTERM/SIGINT/SIGHUP), then lets
// the running and the latest queued vault write finish before the process ends. A keyring that
// never answers holds the end for at most 20 s. Returns the exit code; may end the process itself.
int runUntilQuit(QGuiApplication& app, AppState& state, Platform::SingleInstance& instance);
