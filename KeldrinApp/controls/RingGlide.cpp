#include "RingGlide.h"

#include <algorithm>

void RingGlide::setFraction(double fraction)
{
    if (m_started && fraction == m_to)
        return;
    // The first value shows at once; later ones glide from the start of the second that brought them.
    m_from = m_started ? at(m_secondMs) : fraction;
    m_to = fraction;
    m_startMs = m_secondMs;
    m_started = true;
    emit fractionChanged();
    update();
}

void RingGlide::setMs(double ms)
{
    if (ms == m_ms)
        return;
    m_ms = ms;
    emit msChanged();
    update();
}

void RingGlide::setSecondMs(double ms)
{
    if (ms == m_secondMs)
        return;
    m_secondMs = ms;
    emit secondMsChanged();
}

double RingGlide::at(double ms) const
{
    const double t = std::clamp((ms - m_startMs) / 1000, 0.0, 1.0);
    return m_from + (m_to - m_from) * t;
}

void RingGlide::update()
{
    const double shown = at(m_ms);
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}
