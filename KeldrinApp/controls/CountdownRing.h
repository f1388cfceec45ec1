#pragma once

#include "RingArc.h"

// A ring counting down a code's seconds: the arc is what is left of the period, the label the
// seconds themselves. Worked out natively, as every visible row changes it once a second.
class CountdownRing : public RingArc {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int remaining READ remaining WRITE setRemaining NOTIFY countdownChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY countdownChanged)
    // A code that cannot be worked out: an empty ring and a dash.
    Q_PROPERTY(bool unsupported READ unsupported WRITE setUnsupported NOTIFY countdownChanged)
    // The last five seconds, drawn in the warning colour.
    Q_PROPERTY(bool urgent READ urgent NOTIFY urgentChanged)

public:
    static constexpr int urgentBelow = 6;

    explicit CountdownRing(QQuickItem* parent = nullptr);

    int remaining() const { return m_remaining; }
    void setRemaining(int seconds);
    int period() const { return m_period; }
    void setPeriod(int seconds);
    bool unsupported() const { return m_unsupported; }
    void setUnsupported(bool unsupported);
    bool urgent() const { return m_urgent; }

signals:
    void countdownChanged();
    void urgentChanged();

private:
    void apply();
    template <typename T> void assign(T& member, T value);

    int m_remaining = 0;
    int m_period = 30;
    bool m_unsupported = false;
    bool m_urgent = false;
};
