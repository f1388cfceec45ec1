#pragma once

// Where a countdown ring's arc stands: it glides linearly over one second from where it was
// towards each new fraction, starting at the second that brought it.
class RingGlide {
public:
    // The first fraction shows at once. False when the arc already heads there.
    bool setFraction(double fraction, double secondMs);
    double fraction() const { return m_to; }
    // Where the arc stands at `ms` of the ring clock.
    double at(double ms) const;

private:
    bool m_started = false;
    double m_from = 0;
    double m_to = 0;
    double m_startMs = 0;
};
