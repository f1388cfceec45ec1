#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppState;
class QJSEngine;
class QQmlEngine;

// One shared step for every countdown ring, so all rings move in the same frame. The arc (radius
// 10) travels about 2.1 px a second on a 30-second period: half a second moves its antialiased end
// about a pixel, so it creeps rather than jumps. Each step is a frame, and a frame (the window's
// and its X server's wakeups, whatever it draws) costs more than the rings in it, so there are
// no more steps than that. They count from the state's own second, on the state's clock, so the
// frame of a new second is also a ring step rather than one frame more.
// While the rings are not on show in the active window (pinned beside another one, say) they
// move once a second.
class RingClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double ms READ ms NOTIFY msChanged)
    Q_PROPERTY(double secondMs READ secondMs NOTIFY secondChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    static constexpr int stepsPerSecond = 2;
    static constexpr int stepMs = 1000 / stepsPerSecond;

    explicit RingClock(AppState* state, QObject* parent = nullptr);
    static RingClock* create(QQmlEngine*, QJSEngine*);

    // Milliseconds of the state's clock the rings draw at.
    double ms() const { return m_ms; }
    // Where the state's current second began, in ms of its clock.
    double secondMs() const { return m_secondMs; }
    bool active() const { return m_active; }
    void setActive(bool active);

signals:
    void msChanged();
    void secondChanged();
    void activeChanged();

private:
    void secondBegan();
    void stepped();
    void setMs(double ms);

    AppState* m_state;
    double m_secondMs;
    double m_ms;
    bool m_active = false;
    int m_step = 0;
    QTimer m_timer;
};
