// The app on a Wayland session: a headless weston with XWayland, started by the test itself. By
// default the window goes through XWayland and pinning reaches the X window manager; a user who
// chooses native Wayland gets no pin button. An X connection of the test watches what a window
// manager sees.
#include "../support/XQueries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t everyDesktop = 0xFFFFFFFFu;

// Everything sent to the root window, as the X window manager receives it.
class RootWatcher {
public:
    bool connect(const QByteArray& display)
    {
        m_c = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // The compositor's window manager holds the redirection; requests sent to the root with a
        // notify mask (Qt uses structure, ours substructure) reach this connection too.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        return true;
    }
    ~RootWatcher()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    xcb_atom_t atom(const char* name) { return XQueries::atom(m_c, name); }

    QList<QList<uint32_t>> requests(const char* type, xcb_window_t window)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                m_messages.push_back(*reinterpret_cast<xcb_client_message_event_t*>(event));
            free(event);
        }
        return XQueries::requests(m_messages, atom(type), window);
    }

    bool viewable(xcb_window_t window) { return XQueries::viewable(m_c, window); }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_client_message_event_t> m_messages;
};

struct Probe {
    QString platform;
    xcb_window_t window = 0;
    bool pinVisible = false;
};

}  // namespace

class TestWaylandSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    QProcess m_weston;
    QString m_socket;
    QByteArray m_display;
    QProcess m_probe;

    // Starts the app's window in the session with the given changes to the environment.
    bool startProbe(const QMap<QString, QString>& set, const QStringList& unset, Probe& probe)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Qt 6.4's Wayland plugin crashes in its own text input when the compositor has no seat,
        // and the headless one has none (a desktop session always has one): another input method.
        environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("compose"));
        for (auto it = set.begin(); it != set.end(); ++it)
            environment.insert(it.key(), it.value());
        for (const QString& name : unset)
            environment.remove(name);
        m_probe.setProcessEnvironment(environment);
        m_probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_probe.start(QStringLiteral(SESSION_PROBE), {});
        if (!m_probe.waitForStarted())
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!m_probe.canReadLine() && m_probe.state() == QProcess::Running && timer.elapsed() < 60000)
            m_probe.waitForReadyRead(1000);
        const QString line = QString::fromUtf8(m_probe.readLine()).trimmed();
        const auto match = QRegularExpression(QStringLiteral("^platform=(\\S+) window=(\\d+) pin=(visible|hidden)$")).match(line);
        if (!match.hasMatch()) {
            qWarning("the window did not report: %s", qPrintable(line));
            return false;
        }
        probe.platform = match.captured(1);
        probe.window = xcb_window_t(match.captured(2).toULongLong());
        probe.pinVisible = match.captured(3) == QLatin1String("visible");
        return true;
    }

    void stopProbe()
    {
        if (m_probe.state() == QProcess::NotRunning)
            return;
        m_probe.closeWriteChannel();
        if (!m_probe.waitForFinished(5000)) {
            m_probe.kill();
            m_probe.waitForFinished();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // XWayland puts its socket where every X server does.
        if (!QDir(QStringLiteral("/tmp/.X11-unix")).exists())
            QVERIFY(::mkdir("/tmp/.X11-unix", 01777) == 0 && ::chmod("/tmp/.X11-unix", 01777) == 0);
        m_socket = QStringLiteral("keldrin-test-%1").arg(QCoreApplication::applicationPid());
        const QString log = m_runtime.filePath(QStringLiteral("weston.log"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD"})
            environment.remove(QString::fromLatin1(name));
        m_weston.setProcessEnvironment(environment);
        m_weston.setStandardOutputFile(QProcess::nullDevice());
        m_weston.setStandardErrorFile(QProcess::nullDevice());
        m_weston.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                                                  QStringLiteral("--socket=") + m_socket, QStringLiteral("--idle-time=0"),
                                                  QStringLiteral("--log=") + log});
        QVERIFY2(m_weston.waitForStarted(), "weston is not installed");
        // Weston names the X display it listens on once XWayland is set up.
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        QTRY_VERIFY_WITH_TIMEOUT(listening.match(QString::fromUtf8([&] {
                                              QFile file(log);
                                              return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                                          }())).hasMatch()
                                     || m_weston.state() != QProcess::Running,
                                 20000);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const auto match = listening.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        m_display = match.captured(1).toLatin1();
    }

    void cleanupTestCase()
    {
        stopProbe();
        m_weston.terminate();
        if (!m_weston.waitForFinished(5000))
            m_weston.kill();
    }

    void cleanup() { stopProbe(); }

    void windowGoesThroughXWaylandAndPins()
    {
        RootWatcher watcher;
        QVERIFY(watcher.connect(m_display));
        Probe probe;
        QVERIFY(startProbe({}, {}, probe));
        QCOMPARE(probe.platform, QStringLiteral("xcb"));
        QVERIFY(probe.pinVisible);
        QTRY_VERIFY(watcher.viewable(probe.window));

        m_probe.write("pin\n");
        QVERIFY(m_probe.waitForReadyRead(10000));
        QCOMPARE(m_probe.readLine().trimmed(), QByteArray("pinned"));
        const xcb_atom_t above = watcher.atom("_NET_WM_STATE_ABOVE");
        const auto asksAbove = [&] {
            const auto requests = watcher.requests("_NET_WM_STATE", probe.window);
            return std::any_of(requests.cbegin(), requests.cend(), [&](const QList<uint32_t>& d) {
                return d[0] == 1 && (d[1] == above || d[2] == above);  // 1: add
            });
        };
        QTRY_VERIFY(asksAbove());
        QTRY_VERIFY(!watcher.requests("_NET_WM_DESKTOP", probe.window).isEmpty());
        QCOMPARE(watcher.requests("_NET_WM_DESKTOP", probe.window).constLast().at(0), everyDesktop);
    }

    // Native Wayland has no "keep above" for ordinary windows: the pin button is hidden there.
    void nativeWaylandHidesThePin_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("withXWayland");
        QTest::newRow("chosen by the user") << QStringLiteral("wayland") << true;
        QTest::newRow("a session without XWayland") << QString() << false;
    }
    void nativeWaylandHidesThePin()
    {
        QFETCH(QString, platform);
        QFETCH(bool, withXWayland);
        QMap<QString, QString> set;
        if (!platform.isEmpty())
            set.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        Probe probe;
        QVERIFY(startProbe(set, withXWayland ? QStringList() : QStringList{QStringLiteral("DISPLAY")}, probe));
        QCOMPARE(probe.platform, QStringLiteral("wayland"));
        QVERIFY(!probe.pinVisible);
    }
};

QTEST_GUILESS_MAIN(TestWaylandSession)
#include "tst_waylandsession.moc"
