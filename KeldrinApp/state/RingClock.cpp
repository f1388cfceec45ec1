#include "RingClock.h"

#include "AppState.h"

#include <QJSEngine>

RingClock::RingClock(AppState* state, QObject* parent)
    : QObject(parent), m_state(state), m_secondMs(state->nowUnixTime() * 1000), m_ms(m_secondMs)
{
    // A step is a quarter of the state's tick, whatever length a test gives it.
    m_timer.setInterval(std::max<qint64>(1, state->tickInterval().count() / stepsPerSecond));
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RingClock::stepped);
    connect(state, &AppState::nowChanged, this, &RingClock::secondBegan);
}

RingClock* RingClock::create(QQmlEngine*, QJSEngine* engine)
{
    return new RingClock(AppState::instance(), engine);
}

void RingClock::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (!active)
        m_timer.stop();
    emit activeChanged();
}

void RingClock::secondBegan()
{
    m_secondMs = m_state->nowUnixTime() * 1000;
    m_step = 0;
    emit secondChanged();
    if (m_active) {
        setMs(m_secondMs);
        m_timer.start();
    } else {
        setMs(m_secondMs + 1000);  // past the glide: show the second's value at once
    }
}

void RingClock::stepped()
{
    setMs(m_secondMs + ++m_step * stepMs);
    // The last step before the next second; that second is a step of its own.
    if (m_step >= stepsPerSecond - 1)
        m_timer.stop();
}

void RingClock::setMs(double ms)
{
    m_ms = ms;
    emit msChanged();
}
