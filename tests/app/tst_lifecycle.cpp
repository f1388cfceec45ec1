// The process around the state, tried the way a desktop treats it: a second launch, a logout
// while the keyring is slow, a keyring that dies and comes back, and one that never answers.
// Everything here is real: the built app or a probe running the app's own quit sequence, the
// test session's gnome-keyring, an X server, and a private bus where the keyring is silent.
#include "../support/AppFixture.h"
#include "../support/SecretTool.h"
#include "../support/XQueries.h"
#include "../support/XServer.h"

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <xcb/xcb.h>

#include <signal.h>

using namespace KeldrinCore;

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");

Account make(const QString& label)
{
    return Account(QUuid::createUuid(), QStringLiteral("Acme"), label, Base32::encode(label.toUtf8() + "-key"),
                   OtpAlgorithm::sha1, 6, 30, OtpType::totp, 0, Date{700000000});
}

QStringList labels(const QList<Account>& accounts)
{
    QStringList out;
    for (const Account& account : accounts)
        out << account.label;
    return out;
}

qint64 keyringPid() { return QDBusConnection::sessionBus().interface()->servicePid(secretsName).value(); }

bool keyringOnBus() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(secretsName).value(); }

// A paused keyring is resumed whatever way the test ends, so later tests find it answering.
struct Resume {
    qint64 pid;
    ~Resume() { ::kill(pid_t(pid), SIGCONT); }
};

// PAM that lets the owner in without asking, as for a user without a password: the processes
// under test unlock by themselves.
struct OpenPam {
    QTemporaryDir dir;
    OpenPam()
    {
        QFile file(dir.filePath(QStringLiteral("keldrin")));
        if (file.open(QIODevice::WriteOnly))
            file.write("auth required pam_permit.so\naccount required pam_permit.so\n");
        QFile other(dir.filePath(QStringLiteral("other")));
        if (other.open(QIODevice::WriteOnly))
            other.write("auth required pam_deny.so\naccount required pam_deny.so\n");
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
};

// A process whose output is read line by line.
struct Child {
    QProcess process;
    QStringList lines;

    explicit Child(const QProcessEnvironment& environment)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
        });
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool waitFor(const QString& line, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return lines.contains(line); }, ms);
    }
    void send(const QByteArray& command) { process.write(command + '\n'); }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
    bool endedCleanly() const { return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0; }
};

// Viewable top-level windows of the app on an X server without a window manager.
class XWindows {
public:
    explicit XWindows(const QByteArray& display) : m_c(xcb_connect(display.constData(), nullptr)) {}
    ~XWindows() { xcb_disconnect(m_c); }

    QList<xcb_window_t> appWindows()
    {
        QList<xcb_window_t> found;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (XQueries::viewable(m_c, children[i])
                && XQueries::property(m_c, children[i], XCB_ATOM_WM_CLASS).toLower().contains("keldrin"))
                found << children[i];
        }
        free(tree);
        return found;
    }

    QByteArray property(xcb_window_t window, const char* name)
    {
        return XQueries::property(m_c, window, XQueries::atom(m_c, name));
    }

private:
    xcb_connection_t* m_c;
};

}  // namespace

class TestLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(keyringOnBus()); }

    void init()
    {
        QThreadPool::globalInstance()->waitForDone();
        Vault::deleteAll();
        OrderStore::save({});
    }

    void secondLaunchHandsOverToTheFirst()
    {
        XServer server;
        QVERIFY(server.start());
        OpenPam pam;
        QProcessEnvironment environment = pam.environment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Vault::save({make(QStringLiteral("alice")), make(QStringLiteral("bob"))}, nullptr);
        const QByteArray stored = SecretTool::lookup();

        XWindows x(server.display());
        Child first(environment);
        first.process.start(QStringLiteral(KELDRIN_BINARY));
        QVERIFY(QTest::qWaitFor([&] { return x.appWindows().size() == 1; }, 20000));
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral(KELDRIN_APP_ID)).value());

        // What a launcher passes to the program it starts.
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7_TIME4242"));
        Child second(environment);
        second.process.start(QStringLiteral(KELDRIN_BINARY));
        QVERIFY(second.process.waitForFinished(20000));
        QVERIFY(second.endedCleanly());
        QCOMPARE(first.process.state(), QProcess::Running);

        const QList<xcb_window_t> windows = x.appWindows();
        QCOMPARE(windows.size(), 1);
        // The first instance took the launch's token to come forward with.
        QTRY_COMPARE(x.property(windows.first(), "_NET_STARTUP_ID"), QByteArray("launcher-7_TIME4242"));

        first.signal(SIGTERM);
        QVERIFY(first.process.waitForFinished(25000));
        QVERIFY(first.endedCleanly());
        QVERIFY(SecretTool::lookup() == stored);
    }

    void quitWaitsForAPausedKeyring()
    {
        OpenPam pam;
        Child probe(pam.environment());
        probe.process.start(QStringLiteral(LIFECYCLE_PROBE));
        QVERIFY(probe.waitFor(QStringLiteral("unlocked")));

        const Resume keyring{keyringPid()};
        QVERIFY(keyring.pid > 0);
        ::kill(pid_t(keyring.pid), SIGSTOP);
        // The first write waits for the keyring; the second queues behind it.
        probe.send("add first");
        probe.send("add second");
        QVERIFY(probe.waitFor(QStringLiteral("added 2")));
        probe.signal(SIGTERM);  // what logout sends
        QTest::qWait(1000);
        QCOMPARE(probe.process.state(), QProcess::Running);

        // A launch meanwhile neither hands over to the window that is going away nor runs beside
        // it: it waits, and starts once the first has written and gone.
        Child next(pam.environment());
        next.process.start(QStringLiteral(LIFECYCLE_PROBE));
        QTest::qWait(1000);
        QCOMPARE(next.process.state(), QProcess::Running);
        QVERIFY(next.lines.isEmpty());

        ::kill(pid_t(keyring.pid), SIGCONT);
        QVERIFY(probe.process.waitForFinished(20000));
        QVERIFY(probe.endedCleanly());
        QCOMPARE(labels(Vault::load(nullptr).accounts), (QStringList{"first", "second"}));
        QVERIFY(next.waitFor(QStringLiteral("unlocked")));
        next.signal(SIGTERM);
        QVERIFY(next.process.waitForFinished(20000));
        QVERIFY(next.endedCleanly());
    }

    void keyringThatRestartsIsUsedAgain()
    {
        Fixture f;
        QVERIFY(f.unlock());
        QCOMPARE(f.state.add({make(QStringLiteral("before"))}), 1);
        QVERIFY(f.settle());

        // The daemon dies and a new one takes its place, as after a crash or a restart.
        ::kill(pid_t(keyringPid()), SIGKILL);
        QVERIFY(QTest::qWaitFor([] { return !keyringOnBus(); }, 10000));
        QProcess daemon;
        daemon.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        daemon.write(qgetenv("KELDRIN_TEST_KEYRING_PASSWORD"));
        daemon.closeWriteChannel();
        QVERIFY(daemon.waitForFinished(10000));
        QVERIFY(QTest::qWaitFor(keyringOnBus, 10000));

        QCOMPARE(f.state.add({make(QStringLiteral("after"))}), 1);
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY(!f.state.busy());
        QVERIFY(!f.state.error());
        QCOMPARE(labels(Vault::load(nullptr).accounts), (QStringList{"before", "after"}));
    }

    void silentKeyringTimesOutAndQuitKeepsItsBound()
    {
        // A bus of its own, where the keyring's name belongs to a process that never answers.
        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" SESSION_BUS_CONFIG),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        const auto cleanup = qScopeGuard([&bus] {
            bus.terminate();
            bus.waitForFinished();
        });
        OpenPam pam;
        QProcessEnvironment environment = pam.environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

        Child silent(environment);
        silent.process.start(QStringLiteral(SILENT_SECRET_SERVICE));
        QDBusConnection privateBus = QDBusConnection::connectToBus(address, QStringLiteral("silent"));
        QVERIFY(QTest::qWaitFor([&] { return privateBus.interface()->isServiceRegistered(secretsName).value(); }, 10000));

        Child probe(environment);
        probe.process.start(QStringLiteral(LIFECYCLE_PROBE));
        // The read gives up and says so, like any other keyring failure.
        QVERIFY(probe.waitFor(QStringLiteral("error 钥匙串错误 (-25291)"), 45000));
        QVERIFY(!probe.lines.contains(QStringLiteral("unlocked")));

        // Quitting while the next read hangs: the process ends at its bound, before the read's own
        // time-out would let it.
        probe.send("unlock");
        QTest::qWait(300);
        QElapsedTimer quitting;
        quitting.start();
        probe.signal(SIGTERM);
        QVERIFY(probe.process.waitForFinished(30000));
        QVERIFY(probe.process.exitCode() == 0);
        QVERIFY2(quitting.elapsed() < 23500, qPrintable(QString::number(quitting.elapsed())));
        QDBusConnection::disconnectFromBus(QStringLiteral("silent"));
    }
};

QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
