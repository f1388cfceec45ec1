/*
 * Turns each new target into a one-second linear move from where the arc stands now.
 */
#include "RingGlide.h"

#include <algorithm>

bool RingGlide::setFraction(double fraction, double secondMs)
{
    if (m_started && fraction == m_to)
        return false;
    // Must come first: at() still needs the old m_to and m_startMs.
    m_from = m_started ? at(secondMs) : fraction;
    m_to = fraction;
    m_startMs = secondMs;
    m_started = true;
    return true;
}

double RingGlide::at(double ms) const
{
    const double t = std::clamp((ms - m_startMs) / 1000, 0.0, 1.0);
    return m_from + (m_to - m_from) * t;
}
