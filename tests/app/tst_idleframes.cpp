#include "../support/UnlockedWindow.h"
#include "../support/XServer.h"

#include <state/AppState.h>
#include <state/RingClock.h>

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>
#include <state/AuthPrompt.h>
#include <platform/Clipboard.h>
#include <platform/WindowSystem.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <xcb/xcb.h>


Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

using namespace KeldrinCore;

// How often the unlocked window asks to be drawn, counted against what changes on it in each
// second of the state's own clock: a count, not a timing, so a fast machine cannot pass it by
// drawing quickly. The window is the app's own, on a real X server, with the app's renderer.
class TestIdleFrames : public QObject {
    Q_OBJECT

    struct Second {
        double time = 0;
        int steps = 0;   // ring steps, the second's own first step included
        int frames = 0;  // frames drawn
    };

    // Starts at the first second of a 30-second period; every tick of 200 ms reads one second on.
    double m_seconds = 1'699'999'980;
    AppState m_state{Platform::Clipboard::system(), [this] { return Date::fromUnixTime(m_seconds += 1); },
                     std::chrono::milliseconds(200)};
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    RingClock* m_rings = nullptr;
    QList<Second> m_counted;

    // Counts the seconds that begin from now on, after a few for the clock's jump and the change
    // of focus to settle.
    QList<Second> count(int seconds)
    {
        constexpr int settle = 4;
        m_counted.clear();
        if (!QTest::qWaitFor([this, seconds] { return m_counted.size() > seconds + settle; }, 20000))
            return {};
        return m_counted.mid(settle, seconds);
    }

    static QByteArray show(const QList<Second>& seconds)
    {
        QByteArray text;
        for (const Second& second : seconds)
            text += QByteArray::number(qint64(second.time) % 30) + ": " + QByteArray::number(second.frames)
                    + " frames, " + QByteArray::number(second.steps) + " steps; ";
        return text;
    }

private slots:
    void initTestCase()
    {
        // The lock screen asks by itself; once it has faded, only the list is left to change.
        m_window = openUnlockedWindow(m_state, m_engine);
        QVERIFY(m_window);
        m_rings = m_engine.singletonInstance<RingClock*>(qmlTypeId("Keldrin", 1, 0, "RingClock"));
        QVERIFY(m_rings);

        connect(m_rings, &RingClock::secondChanged, this, [this] { m_counted.append(Second{m_rings->secondMs() / 1000}); });
        connect(m_rings, &RingClock::msChanged, this, [this] {
            if (!m_counted.isEmpty())
                ++m_counted.last().steps;
        });
        connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
            if (!m_counted.isEmpty())
                ++m_counted.last().frames;
        });
    }

    void activeWindowDrawsOnlyRingSteps()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTRY_VERIFY(m_rings->active());
        // Within one period: no code changes, so each frame must be a ring step.
        m_seconds = 1'699'999'980 + 30 * 100;
        const QList<Second> seconds = count(8);
        QVERIFY(!seconds.isEmpty());
        int frames = 0;
        int steps = 0;
        for (const Second& second : seconds) {
            QVERIFY2(second.frames <= second.steps, show(seconds).constData());
            frames += second.frames;
            steps += second.steps;
        }
        // And the rings do glide between seconds, so this is not a window that stopped drawing.
        QVERIFY2(steps > seconds.size() && frames > seconds.size(), show(seconds).constData());
    }

    void backgroundWindowDrawsOncePerSecond()
    {
        // Focus to nothing: the window is pinned beside another one, say.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        QTRY_VERIFY(!m_rings->active());
        // Across the start of a period, where every code changes.
        m_seconds = 1'699'999'980 + 30 * 200 - 4;
        const QList<Second> seconds = count(8);
        QVERIFY(!seconds.isEmpty());
        int frames = 0;
        for (const Second& second : seconds) {
            QVERIFY2(second.frames <= 1, show(seconds).constData());
            frames += second.frames;
        }
        QVERIFY2(frames >= seconds.size() / 2, show(seconds).constData());
    }

    void hiddenWindowDrawsNothing()
    {
        m_window->hide();
        QTRY_VERIFY(!m_rings->active());
        const QList<Second> seconds = count(5);
        QVERIFY(!seconds.isEmpty());
        for (const Second& second : seconds)
            QVERIFY2(second.frames <= 1, show(seconds).constData());
    }
};

int main(int argc, char* argv[])
{
    XServer server;
    if (!server.startForThisProcess())
        return 1;
    Platform::WindowSystem::drawInOneWakeup();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestIdleFrames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idleframes.moc"
