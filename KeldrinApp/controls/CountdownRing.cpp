#include "CountdownRing.h"

CountdownRing::CountdownRing(QQuickItem* parent) : RingArc(parent)
{
    apply();
}

void CountdownRing::setRemaining(int seconds)
{
    if (m_remaining == seconds)
        return;
    m_remaining = seconds;
    apply();
}

void CountdownRing::setPeriod(int seconds)
{
    if (m_period == seconds)
        return;
    m_period = seconds;
    apply();
}

void CountdownRing::setUnsupported(bool unsupported)
{
    if (m_unsupported == unsupported)
        return;
    m_unsupported = unsupported;
    apply();
}

void CountdownRing::apply()
{
    setFraction(m_unsupported || m_period <= 0 ? 0.0 : double(m_remaining) / m_period);
    setLabel(m_unsupported ? QStringLiteral("—") : QString::number(m_remaining));
    const bool urgent = !m_unsupported && m_remaining < urgentBelow;
    if (urgent != m_urgent) {
        m_urgent = urgent;
        emit urgentChanged();
    }
    emit countdownChanged();
}
