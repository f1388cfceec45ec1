/*
 * Translates remaining seconds, period and the unsupported flag into the arc and label of the base
 * ring. Every setter goes through assign(), which ignores equal values and otherwise has apply()
 * recompute everything.
 */
#include "CountdownRing.h"

CountdownRing::CountdownRing(QQuickItem* parent) : RingArc(parent)
{
    // Brings label and urgency in line with the defaults: 0 seconds left already counts as urgent.
    apply();
}

template <typename T> void CountdownRing::assign(T& member, T value)
{
    if (member == value)
        return;
    member = value;
    apply();
}

void CountdownRing::setRemaining(int seconds) { assign(m_remaining, seconds); }
void CountdownRing::setPeriod(int seconds) { assign(m_period, seconds); }
void CountdownRing::setUnsupported(bool unsupported) { assign(m_unsupported, unsupported); }

void CountdownRing::apply()
{
    // 15 of 30 seconds gives 0.5; a period of zero or less gives an empty arc instead of a
    // division by zero, and setFraction() clamps the rest to 0–1.
    setFraction(m_unsupported || m_period <= 0 ? 0.0 : double(m_remaining) / m_period);
    setLabel(m_unsupported ? QStringLiteral("—") : QString::number(m_remaining));
    const bool urgent = !m_unsupported && m_remaining < urgentBelow;
    if (urgent != m_urgent) {
        m_urgent = urgent;
        emit urgentChanged();
    }
    emit countdownChanged();
}
