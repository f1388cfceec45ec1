#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where a countdown ring's arc stands: it glides linearly over one second from where it was
// towards each new fraction, at the times the shared ring clock steps to. Native, as every visible
// ring works it out several times a second.
class RingGlide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    // The ring clock's time, and the start of the second it is in (both in ms).
    Q_PROPERTY(double ms READ ms WRITE setMs NOTIFY msChanged)
    Q_PROPERTY(double secondMs READ secondMs WRITE setSecondMs NOTIFY secondMsChanged)
    Q_PROPERTY(double shown READ shown NOTIFY shownChanged)

public:
    using QObject::QObject;

    double fraction() const { return m_to; }
    void setFraction(double fraction);
    double ms() const { return m_ms; }
    void setMs(double ms);
    double secondMs() const { return m_secondMs; }
    void setSecondMs(double ms);
    double shown() const { return m_shown; }

signals:
    void fractionChanged();
    void msChanged();
    void secondMsChanged();
    void shownChanged();

private:
    double at(double ms) const;
    void update();

    bool m_started = false;
    double m_from = 0;
    double m_to = 0;
    double m_startMs = 0;
    double m_ms = 0;
    double m_secondMs = 0;
    double m_shown = 0;
};
