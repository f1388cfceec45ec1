/*
 * Provides a millisecond clock that advances in a few steps per second instead of running freely.
 * AppState's nowChanged begins each second; while active, that restarts the timer, which stops
 * itself after three steps.
 */
#include "RingClock.h"

#include "AppState.h"

#include <QDateTime>
#include <QJSEngine>

RingClock::RingClock(AppState* state, QObject* parent) : QObject(parent), m_ms(now())
{
    m_timer.setInterval(stepMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RingClock::stepped);
    connect(state, &AppState::nowChanged, this, &RingClock::secondBegan);
}

RingClock* RingClock::create(QQmlEngine*, QJSEngine* engine)
{
    // The engine becomes the parent, so the clock is deleted with it.
    return new RingClock(AppState::instance(), engine);
}

double RingClock::now() { return double(QDateTime::currentMSecsSinceEpoch()); }

void RingClock::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Only stopping acts at once; after activation the timer waits for the next secondBegan().
    if (!active)
        m_timer.stop();
    emit activeChanged();
}

void RingClock::secondBegan()
{
    m_stepsThisSecond = 0;
    if (m_active) {
        setMs(now());
        m_timer.start();
    } else {
        setMs(now() + 1000);  // past the glide: show the second's value at once
    }
}

void RingClock::stepped()
{
    setMs(now());
    // Three steps between two seconds; the fourth is the second itself.
    if (++m_stepsThisSecond >= 3)
        m_timer.stop();
}

void RingClock::setMs(double ms)
{
    m_ms = ms;
    emit msChanged();
}
