#include "Lifetime.h"

#include <state/AppState.h>

#include <platform/QuitSignals.h>
#include <platform/SingleInstance.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <unistd.h>

int runUntilQuit(QGuiApplication& app, AppState& state, Platform::SingleInstance& instance)
{
    QObject* signalListener = Platform::quitOnSignals();
    const int code = app.exec();

    // A launch from now on waits for this process to end instead of handing over to it.
    instance.setQuitting();
    delete signalListener;
    const QDeadlineTimer bound(std::chrono::seconds(20));
    if (state.finishWrites(bound) && QThreadPool::globalInstance()->waitForDone(int(bound.remainingTime())))
        return code;
    // A keyring call is stuck in a pool thread; leaving normally would wait for it.
    std::fflush(nullptr);
    ::_exit(code);
}
