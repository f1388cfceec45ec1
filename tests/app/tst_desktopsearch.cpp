// The codes outside the window, asked for as the desktop asks: the built app on the test
// session's bus and keyring and on an X server of its own, called the way GNOME Shell calls a
// search provider and KRunner a D-Bus runner, and through `keldrin code`. Codes are checked
// against HOTP/TOTP computed here, and the clipboard is read from the X server.
#include "../support/XQueries.h"
#include "../support/XServer.h"

#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <signal.h>

using namespace KeldrinCore;

namespace {

// The bus name the app is called under, and the name its service file carries in the activation
// test.
const QString appId = QStringLiteral(KELDRIN_APP_ID);
const QString providerPath = QStringLiteral("/app/keldrin/Keldrin/SearchProvider");
const QString providerInterface = QStringLiteral("org.gnome.Shell.SearchProvider2");
const QString runnerInterface = QStringLiteral("org.kde.krunner1");
const QString lockedLine = QStringLiteral("Keldrin 已锁定：请先解锁\n");
// A known text put on the clipboard first. If it is still there after a call, nothing was copied.
const QString sentinel = QStringLiteral("on the clipboard before");

// The accounts, with their keys as raw bytes for the codes computed here.
struct TestAccount {
    QUuid id;
    QString issuer;
    QString label;
    QString title;  // as the row names it
    // key and base32 must stand for the same bytes: the app is given base32, while expectedCode
    // signs with key. If they differ, that account's code comparisons fail.
    QByteArray key;
    QString base32;
    OtpAlgorithm algorithm;
    int digits;
    int period;
    OtpType type;
    // Read for counter-based accounts only; time-based ones take their counter from the clock.
    qint64 counter;

    Account account() const
    {
        return Account(id, issuer, label, base32, algorithm, digits, period, type, counter, Date{700000000});
    }
    // Ids are compared as text with those the app hands out, which are written without braces.
    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};

const QList<TestAccount>& accounts()
{
    // The list is built once, so the random ids stay the same for the whole run and match what was
    // stored. Its order is also the order expected in results. The entries differ where the code
    // could go wrong: SHA-1 and SHA-256, six and eight digits, 30 and 60 seconds, a Chinese name,
    // and an empty issuer, whose title is the label alone.
    static const QList<TestAccount> list = {
        {QUuid::createUuid(), "GitHub", "alice@example.com", "GitHub · alice@example.com", "12345678901234567890",
         "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", OtpAlgorithm::sha1, 6, 30, OtpType::totp, 0},
        {QUuid::createUuid(), "GitHub", "bob@example.com", "GitHub · bob@example.com", "keldrin-bob-key-0001",
         "NNSWYZDSNFXC2YTPMIWWWZLZFUYDAMBR", OtpAlgorithm::sha1, 6, 30, OtpType::totp, 0},
        {QUuid::createUuid(), "微信", "张三", "微信 · 张三", "12345678901234567890123456789012",
         "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA", OtpAlgorithm::sha256, 8, 60, OtpType::totp, 0},
        {QUuid::createUuid(), "", "Acme VPN", "Acme VPN", "hotp-counter-key-abc", "NBXXI4BNMNXXK3TUMVZC223FPEWWCYTD",
         OtpAlgorithm::sha1, 6, 30, OtpType::hotp, 5},
    };
    return list;
}

const TestAccount& named(const QString& label)
{
    // A label that is not in the list ends the run through qFatal, so callers can use the
    // reference unchecked. It points into the static list and stays valid.
    for (const TestAccount& account : accounts()) {
        if (account.label == label)
            return account;
    }
    qFatal("no test account");
}

// RFC 4226 / 6238, written out here on Qt's HMAC rather than through the app's own code.
QString expectedCode(const TestAccount& account, qint64 unixTime)
{
    // The time step is a whole division: at second 59 with a period of 30 the counter is 1, and at
    // 60 it becomes 2. A counter-based account ignores the time.
    const qint64 counter = account.type == OtpType::hotp ? account.counter : unixTime / account.period;
    QByteArray message(8, '\0');
    // The counter is written with its highest byte first: i = 0 puts the lowest byte at index 7. A
    // counter of 5 gives seven zero bytes and then a 5.
    for (int i = 0; i < 8; ++i)
        message[7 - i] = char((counter >> (8 * i)) & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(
        message, account.key, account.algorithm == OtpAlgorithm::sha256 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1);
    // The low four bits of the last byte give an offset from 0 to 15. The four bytes read from
    // there end at index 18 at the latest, inside the 20 bytes of SHA-1 and the 32 of SHA-256.
    const int offset = mac.back() & 0x0f;
    // Masking with 0x7f drops the top bit, leaving a 31-bit number. The casts through uchar keep
    // bytes above 127 from being sign-extended into the higher bits.
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16)
                           | (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    // Ten to the power of the digit count. Eight digits give 100000000, which fits into 32 bits;
    // ten digits would not.
    quint32 modulus = 1;
    for (int i = 0; i < account.digits; ++i)
        modulus *= 10;
    // Padded with zeros on the left to the full length, so with six digits a remainder of 42
    // becomes "000042".
    return QStringLiteral("%1").arg(binary % modulus, account.digits, 10, QLatin1Char('0'));
}

// Splits in the middle: six digits become three and three, eight become four and four.
QString grouped(const QString& code) { return code.left(code.size() / 2) + u' ' + code.mid(code.size() / 2); }

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// Out of the last seconds of a 30-second step (every period here is a multiple of 30), so that
// a code read now and the one computed here belong to the same step.
void awayFromAStepsEnd()
{
    // Up to 26500 ms into the step at least 3.5 seconds remain, which is enough to go on. At 27000
    // ms the wait is 3000 + 200 ms, which ends just inside the next step.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch() % 30000;
    if (ms > 26500)
        QTest::qWait(int(30000 - ms) + 200);
}

// What the notification server was asked to show, as a desktop's server would take it.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One entry for each call, with the arguments in the order of Notify: index 3 is the summary
    // and index 4 the body, which the copy test reads by position.
    QList<QVariantList> calls;

public slots:
    // The object is registered with ExportScriptableSlots, so a slot without Q_SCRIPTABLE could
    // not be reached over the bus.
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                             const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        calls << QVariantList{appName, replacesId, icon, summary, body, actions, hints, timeout};
        // The entry was appended just before, so the returned id is at least 1. The notification
        // protocol does not allow 0 as an id.
        return uint(calls.size());
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// The fields follow the order of the reply's signature, a(sssida{sv}): three strings, an integer,
// a double and a map.
struct Match {
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};

QList<Match> readMatches(const QVariant& value)
{
    QList<Match> matches;
    // Being const selects the reading overloads of beginStructure and endStructure; on a non-const
    // argument the writing ones would be chosen. The values come out in wire order, so the chain
    // below must keep the order of the fields.
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Match match;
        argument.beginStructure();
        argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
        argument.endStructure();
        matches << match;
    }
    argument.endArray();
    return matches;
}

// The test keeps answering the X server while it waits, for the app may ask it for the
// clipboard it holds, as it does when it clears a code.
QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(appId, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 10000);
    // The call itself gives up after 10 seconds and this wait after 12, so a silent app normally
    // shows up as a D-Bus error reply. The error made here covers the rest, and callers need only
    // look at the message type.
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 12000))
        return QDBusMessage::createError(QStringLiteral("test.NoReply"), QString());
    return pending.reply();
}

QStringList shellResults(const QStringList& terms)
{
    const QDBusMessage reply = call(providerPath, providerInterface, QStringLiteral("GetInitialResultSet"), {terms});
    // A failed call gives a one-element list that no test expects, so it cannot pass for a search
    // that found nothing.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toStringList() : QStringList{"(error)"};
}

QList<QVariantMap> metas(const QStringList& ids)
{
    // The reply holds one map for each id the app is willing to describe. A failed call gives an
    // empty list, which the size checks in the tests catch.
    const QDBusMessage reply = call(providerPath, providerInterface, QStringLiteral("GetResultMetas"), {ids});
    QList<QVariantMap> out;
    if (reply.type() == QDBusMessage::ReplyMessage)
        out = qdbus_cast<QList<QVariantMap>>(reply.arguments().value(0));
    return out;
}

QList<Match> runnerMatches(const QString& query)
{
    // The runner takes the query as one string, where the Shell's interface takes a list of terms.
    const QDBusMessage reply = call(QStringLiteral("/runner"), runnerInterface, QStringLiteral("Match"), {query});
    return reply.type() == QDBusMessage::ReplyMessage ? readMatches(reply.arguments().value(0)) : QList<Match>{};
}

QStringList ids(const QList<Match>& matches)
{
    QStringList out;
    for (const Match& match : matches)
        out << match.id;
    return out;
}

// The status stays -1 when the command crashes or runs out of time, so it cannot be mistaken for
// the 0, 1 or 2 that the tests expect.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run keldrinCode(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KELDRIN_BINARY), QStringList{QStringLiteral("code")} + arguments);
    Run run;
    // The event loop runs during this wait. The app may call Notify on this process or ask it for
    // the clipboard while the command is still busy, and a blocking wait would leave both
    // unanswered.
    const bool ended = QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 20000);
    if (!ended || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

bool clipboardMarkedSecret()
{
    // mimeData can be null when the clipboard holds nothing, hence the check before the hint is
    // read.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}

}  // namespace

// The tests share one app process and depend on the order they are declared in, which is the order
// Qt Test runs them. initTestCase starts the app locked and without a window, the locked checks
// come next, theUnlockResultShowsTheLockScreen opens and unlocks it, and the later tests need that
// unlocked state and its single window.
class TestDesktopSearch : public QObject {
    Q_OBJECT

    QProcess m_app;
    // Holds the PAM service file for the app. As a member it outlives each test, so the file is
    // still there when the app unlocks long after initTestCase has returned.
    QTemporaryDir m_pam;
    StandInNotifications m_notifications;
    // A connection of the test's own, apart from Qt's, for looking at the server's windows. It is
    // null until initTestCase opens it, which is why cleanupTestCase checks it.
    xcb_connection_t* m_x = nullptr;

    // Viewable top-level windows of the app.
    int appWindows()
    {
        int found = 0;
        // The first screen's root; only its direct children are counted, not windows nested
        // deeper.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_x, xcb_query_tree(m_x, root), nullptr);
        if (!tree)
            return 0;
        // The children lie inside the reply, so the reply may be freed only after the loop.
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // A window must be both on screen and of the app's class to count, which leaves out
            // hidden helper windows and those of other clients.
            if (XQueries::viewable(m_x, children[i])
                && XQueries::property(m_x, children[i], XCB_ATOM_WM_CLASS).toLower().contains("keldrin"))
                ++found;
        }
        free(tree);
        return found;
    }

    void putSentinelOnClipboard()
    {
        // This process now owns the clipboard. A different text later means that another program
        // took it over.
        QGuiApplication::clipboard()->setText(sentinel);
        QTRY_COMPARE(clipboardText(), sentinel);
    }

    // Asks from outside, through the search itself: a locked app answers any terms with the single
    // id "unlock".
    bool unlocked() { return shellResults({QStringLiteral("github")}) != QStringList{QStringLiteral("unlock")}; }

private slots:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object goes on the bus before the name is claimed, so a caller that finds the name
        // also finds the object. Both happen before the app starts and could send a notification.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                                   QDBusConnection::ExportScriptableSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        m_x = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(m_x));

        QList<Account> stored;
        for (const TestAccount& account : accounts())
            stored << account.account();
        // The accounts are in the keyring before the app starts. The saved order is emptied too,
        // so results follow the order of accounts().
        Vault::deleteAll();
        OrderStore::save({});
        Vault::save(stored, nullptr);

        // PAM that lets the owner in without asking: the window unlocks by itself once it shows.
        QFile service(m_pam.filePath(QStringLiteral("keldrin")));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write("auth required pam_permit.so\naccount required pam_permit.so\n");
        // Closing writes out the buffered text, so the file is complete before the app can read
        // it.
        service.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), m_pam.path());
        m_app.setProcessEnvironment(environment);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);

        // Not running: no code, and nobody starts it.
        const Run absent = keldrinCode({});
        QCOMPARE(absent.status, 2);
        QCOMPARE(absent.err, lockedLine);
        QCOMPARE(absent.out, QString());

        // As the bus starts it for a search.
        m_app.start(QStringLiteral(KELDRIN_BINARY), {QStringLiteral("--gapplication-service")});
        // The name on the bus is the sign that the app can be called; the tests rely on it and do
        // not start the app themselves.
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(appId).value(), 20000);
    }

    void cleanupTestCase()
    {
        // The app is first asked to end and gets 25 seconds to do so; it is killed only after
        // that. This also runs when initTestCase failed halfway, so the process may not be
        // running.
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(25000))
                m_app.kill();
        }
        if (m_x)
            xcb_disconnect(m_x);
    }

    // On a bus that can start Keldrin, as the desktop's can: the command line does not start it;
    // a search does, and it answers without a window.
    void theBusStartsItForASearchWithoutAWindow()
    {
        // Declared first and so destroyed last: the service file, the configuration and the socket
        // stay in place until the daemon below has stopped.
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("bus"));
        QFile service(dir.filePath(appId + QStringLiteral(".service")));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 --gapplication-service\n")
                          .arg(appId, QStringLiteral(KELDRIN_BINARY))
                          .toUtf8());
        service.close();
        // The test session's own bus, listening where it is told and starting what it finds here.
        QFile base(QStringLiteral(SESSION_BUS_CONFIG));
        QVERIFY(base.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(base.readAll());
        // The replacement would silently do nothing if this line were worded otherwise, and the
        // daemon would then listen elsewhere and know no service file. The check makes that a
        // clear failure.
        QVERIFY(text.contains(QStringLiteral("<listen>unix:tmpdir=/tmp</listen>")));
        text.replace(QStringLiteral("<listen>unix:tmpdir=/tmp</listen>"),
                     QStringLiteral("<listen>unix:path=%1</listen><servicedir>%2</servicedir>").arg(socket, dir.path()));
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(text.toUtf8());
        config.close();

        // What it starts talks to this bus, as on a desktop.
        const QString address = QStringLiteral("unix:path=") + socket;
        QProcessEnvironment environment = m_app.processEnvironment();
        // The daemon is given its own future address because the services it starts inherit its
        // environment. The rest comes from the main app's environment, so the PAM directory is
        // passed on too.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QProcess daemon;
        daemon.setProcessEnvironment(environment);
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // The daemon prints its address once it is listening, so output here means that the
        // connection below can be made.
        QVERIFY(daemon.waitForReadyRead(10000));
        // Guards run in reverse order, also when a check fails early: first the connection named
        // "activating" is closed, then the daemon is stopped.
        const auto stop = qScopeGuard([&daemon] {
            daemon.terminate();
            daemon.waitForFinished();
        });
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("activating"));
        const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("activating")); });
        QVERIFY(bus.isConnected());

        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(KELDRIN_BINARY), {QStringLiteral("code"), QStringLiteral("github")});
        QVERIFY(QTest::qWaitFor([&cli] { return cli.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(cli.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), lockedLine);
        // There is no event to wait for when nothing should happen, so the app is given a second
        // in which it could have appeared on the bus.
        QTest::qWait(1000);
        QVERIFY(!bus.interface()->isServiceRegistered(appId).value());

        QDBusMessage search = QDBusMessage::createMethodCall(appId, providerPath, providerInterface,
                                                             QStringLiteral("GetInitialResultSet"));
        search << QStringList{QStringLiteral("github")};
        // The message goes through this private connection, since call() uses the session bus. The
        // long timeout includes the time the app needs to start.
        QDBusPendingCall pending = bus.asyncCall(search, 20000);
        QVERIFY(QTest::qWaitFor([&pending] { return pending.isFinished(); }, 25000));
        QCOMPARE(pending.reply().arguments().value(0).toStringList(), QStringList{"unlock"});
        const qint64 pid = bus.interface()->servicePid(appId).value();
        // The app was started by the daemon, so its process id has to come from the bus. It must
        // be above 0, for kill with 0 would signal the test's own process group.
        QVERIFY(pid > 0);
        QTest::qWait(1000);
        QCOMPARE(appWindows(), 0);
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!bus.interface()->isServiceRegistered(appId).value(), 25000);
    }

    // Started for a search: locked, windowless, and nothing but the one way in leaves the app.
    void lockedAnswersOnlyTheWayIn()
    {
        putSentinelOnClipboard();
        const QStringList unlockOnly{QStringLiteral("unlock")};
        // Terms that match an account and terms that match none get the same answer, so a locked
        // app does not give away which accounts exist.
        for (const QStringList& terms : {QStringList{"github"}, QStringList{"微信"}, QStringList{"nothing-like-it"},
                                         QStringList{"git", "alice"}})
            QCOMPARE(shellResults(terms), unlockOnly);
        // Narrowing an earlier result takes another path into the app and must stay just as
        // silent, here with terms that would match an account.
        const QDBusMessage sub = call(providerPath, providerInterface, QStringLiteral("GetSubsearchResultSet"),
                                      {unlockOnly, QStringList{"github", "bob"}});
        QCOMPARE(sub.arguments().value(0).toStringList(), unlockOnly);

        // Asked for an account's meta by its id, it says nothing of it.
        const QList<QVariantMap> locked = metas({QStringLiteral("unlock"), named("alice@example.com").idText()});
        QCOMPARE(locked.size(), 1);
        QCOMPARE(locked.constFirst().value(QStringLiteral("id")).toString(), QStringLiteral("unlock"));
        QCOMPARE(locked.constFirst().value(QStringLiteral("name")).toString(), QStringLiteral("解锁 Keldrin"));
        QVERIFY(!locked.constFirst().contains(QStringLiteral("clipboardText")));

        const QList<Match> matches = runnerMatches(QStringLiteral("github alice"));
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.constFirst().id, QStringLiteral("unlock"));
        QCOMPARE(matches.constFirst().text, QStringLiteral("解锁 Keldrin"));
        QVERIFY(matches.constFirst().properties.value(QStringLiteral("subtext")).toString().isEmpty());

        const Run cli = keldrinCode({QStringLiteral("github")});
        QCOMPARE(cli.status, 2);
        QCOMPARE(cli.err, lockedLine);
        QCOMPARE(cli.out, QString());
        QCOMPARE(keldrinCode({QStringLiteral("--copy"), QStringLiteral("alice")}).status, 2);

        // Calls that would copy, by an id learnt earlier, change nothing while locked.
        const QString alice = named("alice@example.com").idText();
        // The timestamp is written 0u because D-Bus types are strict: a plain 0 would go out as a
        // signed integer and change the call's signature.
        call(providerPath, providerInterface, QStringLiteral("ActivateResult"), {alice, QStringList{"alice"}, 0u});
        call(QStringLiteral("/runner"), runnerInterface, QStringLiteral("Run"), {alice, QStringLiteral("copy")});
        call(QStringLiteral("/runner"), runnerInterface, QStringLiteral("Run"), {alice, QString()});
        // Nothing is expected to happen, so the test leaves time for a late copy, notification or
        // window before it looks.
        QTest::qWait(500);
        QCOMPARE(clipboardText(), sentinel);
        QVERIFY(m_notifications.calls.isEmpty());
        QCOMPARE(appWindows(), 0);
        QVERIFY(unlocked() == false);
    }

    // The one result brings up the window, whose lock screen asks to unlock as at any start.
    void theUnlockResultShowsTheLockScreen()
    {
        call(providerPath, providerInterface, QStringLiteral("ActivateResult"),
             {QStringLiteral("unlock"), QStringList{"github"}, 0u});
        // The window shows first, and PAM then lets the user in without a question, so both steps
        // are waited for in turn. From here on the app stays unlocked for the remaining tests.
        QTRY_COMPARE_WITH_TIMEOUT(appWindows(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(unlocked(), 20000);
        QVERIFY(m_notifications.calls.isEmpty());
    }

    // Every interface finds what the window's search finds, each term on its own.
    void searchesFindWhatTheWindowFinds_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("issuer") << QStringList{"git"} << QStringList{"alice@example.com", "bob@example.com"};
        QTest::newRow("upper case") << QStringList{"ALICE"} << QStringList{"alice@example.com"};
        QTest::newRow("several terms") << QStringList{"github", "bob"} << QStringList{"bob@example.com"};
        QTest::newRow("terms in any order") << QStringList{"bob", "github"} << QStringList{"bob@example.com"};
        QTest::newRow("a term matching none") << QStringList{"github", "carol"} << QStringList{};
        QTest::newRow("Chinese issuer") << QStringList{"微信"} << QStringList{"张三"};
        QTest::newRow("Chinese label") << QStringList{"张"} << QStringList{"张三"};
        // One term with spaces in it, unlike the rows with several terms: it has to match as a
        // whole across issuer and label, as they stand in the title.
        QTest::newRow("the row's title") << QStringList{"github · alice"} << QStringList{"alice@example.com"};
        QTest::newRow("no match") << QStringList{"nothing-like-it"} << QStringList{};
        QTest::newRow("counter-based") << QStringList{"vpn"} << QStringList{"Acme VPN"};
    }
    void searchesFindWhatTheWindowFinds()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, labels);
        QStringList wantedIds;
        QStringList wantedTitles;
        for (const QString& label : labels) {
            wantedIds << named(label).idText();
            wantedTitles << named(label).title;
        }
        QCOMPARE(shellResults(terms), wantedIds);
        // Done as the Shell does while someone types: the results of the first term alone are
        // handed back together with all the terms. The outcome must equal a fresh search.
        const QDBusMessage sub = call(providerPath, providerInterface, QStringLiteral("GetSubsearchResultSet"),
                                      {shellResults({terms.constFirst()}), terms});
        QCOMPARE(sub.arguments().value(0).toStringList(), wantedIds);
        // A narrower search gives nothing the first one did not.
        if (!wantedIds.isEmpty()) {
            // For "git" only Bob's id is handed in, so only Bob may come back although Alice
            // matches as well.
            const QDBusMessage narrowed = call(providerPath, providerInterface, QStringLiteral("GetSubsearchResultSet"),
                                               {QStringList{wantedIds.constLast()}, terms});
            QCOMPARE(narrowed.arguments().value(0).toStringList(), QStringList{wantedIds.constLast()});
        }

        // KRunner hands over the line as typed; its words are the terms.
        const QString line = terms.join(u' ');
        // The runner splits its line into words, so the single term "github · alice" would arrive
        // as three and is left out here. The terms "github" and "bob" go in as "github bob".
        if (!line.contains(u' ') || terms.size() > 1) {
            const QList<Match> matches = runnerMatches(line);
            QCOMPARE(ids(matches), wantedIds);
            for (const Match& match : matches)
                QCOMPARE(match.text, wantedTitles.at(wantedIds.indexOf(match.id)));
        }

        const Run cli = keldrinCode(terms);
        // No match exits with 1 and a match with 0; 2 is kept for a locked or absent app and for
        // usage errors.
        QCOMPARE(cli.status, labels.isEmpty() ? 1 : 0);
        QStringList printedTitles;
        // Each printed line is the title, a tab and the code. Comparing only the titles keeps this
        // test free of the clock.
        for (const QString& printed : cli.out.split(u'\n', Qt::SkipEmptyParts))
            printedTitles << printed.section(u'\t', 0, 0);
        QCOMPARE(printedTitles, wantedTitles);
        // Something is written to standard error exactly when nothing was found.
        QCOMPARE(cli.err.isEmpty(), !labels.isEmpty());
    }

    // The row's title, and the code of this moment with its seconds; never the key.
    void resultsCarryTheCurrentCode()
    {
        QStringList all;
        for (const TestAccount& account : accounts())
            all << account.idText();
        awayFromAStepsEnd();
        // Taken before the three requests below, which have at least about three seconds before
        // the step ends. One moment can then serve for all the expected codes.
        const qint64 at = nowSeconds();
        const QList<QVariantMap> found = metas(all);
        const QList<Match> matches = runnerMatches(QStringLiteral("a"));
        const Run cli = keldrinCode({});
        QCOMPARE(found.size(), accounts().size());
        QCOMPARE(cli.status, 0);
        const QStringList lines = cli.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), accounts().size());
        for (int i = 0; i < accounts().size(); ++i) {
            const TestAccount& account = accounts().at(i);
            const QString code = expectedCode(account, at);
            const QVariantMap& meta = found.at(i);
            QCOMPARE(meta.value(QStringLiteral("id")).toString(), account.idText());
            QCOMPARE(meta.value(QStringLiteral("name")).toString(), account.title);
            const QString description = meta.value(QStringLiteral("description")).toString();
            if (account.type == OtpType::hotp) {
                QCOMPARE(description, grouped(code));
            } else {
                // The app may answer just after the next second has begun, so one second less is
                // accepted too. With a period of 30 and 12 seconds gone, both 18 and 17 pass.
                const qint64 left = account.period - at % account.period;
                QVERIFY2(description == QStringLiteral("%1 · 剩余 %2 秒").arg(grouped(code)).arg(left)
                             || description == QStringLiteral("%1 · 剩余 %2 秒").arg(grouped(code)).arg(left - 1),
                         qPrintable(description));
            }
            // The Shell would copy a clipboardText itself, without the hint and the clearing.
            QVERIFY(!meta.contains(QStringLiteral("clipboardText")));
            // The command line prints the digits without the space, ready to be used by another
            // program, while the search results group them.
            QCOMPARE(lines.at(i), account.title + u'\t' + code);
            for (const QVariant& value : meta)
                QVERIFY(!value.toString().contains(account.base32));
        }
        // This query returns only the accounts that match it, so each result is paired with its
        // account by id and not by position.
        for (const Match& match : matches) {
            const TestAccount* account = nullptr;
            for (const TestAccount& candidate : accounts()) {
                if (candidate.idText() == match.id)
                    account = &candidate;
            }
            QVERIFY(account);
            // Only the beginning is compared, because the seconds left may follow the code. The
            // action named next is the id that Actions offers.
            QVERIFY(match.properties.value(QStringLiteral("subtext")).toString().startsWith(grouped(expectedCode(*account, at))));
            QCOMPARE(match.properties.value(QStringLiteral("actions")).toStringList(), QStringList{"copy"});
        }
    }

    void runnerOffersCopying()
    {
        const QDBusMessage reply = call(QStringLiteral("/runner"), runnerInterface, QStringLiteral("Actions"), {});
        // The signature is checked before the reply is taken apart, since the reading below
        // assumes three strings in each entry.
        QCOMPARE(reply.signature(), QStringLiteral("a(sss)"));
        const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
        QStringList actions;
        argument.beginArray();
        while (!argument.atEnd()) {
            QString id, text, icon;
            argument.beginStructure();
            argument >> id >> text >> icon;
            argument.endStructure();
            actions << id + u'|' + text;
        }
        argument.endArray();
        QCOMPARE(actions, QStringList{"copy|复制验证码"});
        QCOMPARE(call(QStringLiteral("/runner"), runnerInterface, QStringLiteral("Match"), {QStringLiteral("git")}).signature(),
                 QStringLiteral("a(sssida{sv})"));
        // Asked for no ids, the reply still has to carry its full type. An empty list has no
        // element to show that type, so it is checked separately.
        QCOMPARE(call(providerPath, providerInterface, QStringLiteral("GetResultMetas"), {QStringList{}}).signature(),
                 QStringLiteral("aa{sv}"));
    }

    // Each way of choosing a result copies its code as a click does, and says so without it.
    void choosingAResultCopiesItsCode_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("label");
        QTest::newRow("Shell") << "shell" << "alice@example.com";
        QTest::newRow("KRunner's copy action") << "copy" << "bob@example.com";
        QTest::newRow("KRunner's Return") << "run" << "张三";
        QTest::newRow("counter-based, not advanced") << "shell" << "Acme VPN";
    }
    void choosingAResultCopiesItsCode()
    {
        QFETCH(QString, how);
        QFETCH(QString, label);
        const TestAccount& account = named(label);
        // The previous row left its own code on the clipboard. Putting the known text back makes
        // sure that the code seen below comes from this row's call.
        putSentinelOnClipboard();
        m_notifications.calls.clear();
        awayFromAStepsEnd();
        const QString code = expectedCode(account, nowSeconds());
        // The Shell has one way to choose a result. The runner has two: the action id "copy", and
        // an empty action id for plain Return.
        if (how == QStringLiteral("shell"))
            call(providerPath, providerInterface, QStringLiteral("ActivateResult"), {account.idText(), QStringList{label}, 0u});
        else
            call(QStringLiteral("/runner"), runnerInterface, QStringLiteral("Run"),
                 {account.idText(), how == QStringLiteral("copy") ? QStringLiteral("copy") : QString()});
        QTRY_COMPARE(clipboardText(), code);
        QVERIFY(clipboardMarkedSecret());
        QTRY_COMPARE(m_notifications.calls.size(), 1);
        const QVariantList notice = m_notifications.calls.constFirst();
        // The notice has a summary and an empty body, and the loop after it looks for the code in
        // the text of each argument.
        QCOMPARE(notice.at(3).toString(), QStringLiteral("已复制验证码"));
        QCOMPARE(notice.at(4).toString(), QString());
        for (const QVariant& argument : notice)
            QVERIFY(!argument.toString().contains(code));
        // The code is the same after another search: copying advanced no counter.
        if (account.type == OtpType::hotp)
            QCOMPARE(keldrinCode({label}).out, account.title + u'\t' + code + u'\n');
    }

    void commandLineCopiesOnlyASingleMatch()
    {
        putSentinelOnClipboard();
        // Two accounts match "github", so nothing is copied; the message names both, which tells
        // the user how to narrow the search.
        const Run several = keldrinCode({QStringLiteral("--copy"), QStringLiteral("github")});
        QVERIFY2(several.status == 1, qPrintable(several.err));
        QCOMPARE(several.out, QString());
        QVERIFY2(several.err.contains(QStringLiteral("GitHub · alice@example.com"))
                     && several.err.contains(QStringLiteral("GitHub · bob@example.com")),
                 qPrintable(several.err));
        const Run none = keldrinCode({QStringLiteral("--copy"), QStringLiteral("carol")});
        QCOMPARE(none.status, 1);
        // Covers both refused commands at once: the known text must have survived the ambiguous
        // search and the one without a match.
        QTest::qWait(300);
        QCOMPARE(clipboardText(), sentinel);

        m_notifications.calls.clear();
        awayFromAStepsEnd();
        const TestAccount& alice = named("alice@example.com");
        const QString code = expectedCode(alice, nowSeconds());
        const Run one = keldrinCode({QStringLiteral("--copy"), QStringLiteral("github"), QStringLiteral("alice")});
        QCOMPARE(one.status, 0);
        // With --copy the code goes to the clipboard alone and must not show up in the terminal's
        // output.
        QVERIFY(!one.out.contains(code) && !one.err.contains(code));
        QTRY_COMPARE(clipboardText(), code);
        QVERIFY(clipboardMarkedSecret());
        // No window opened for it, and no second instance.
        QCOMPARE(appWindows(), 1);
        QCOMPARE(m_app.state(), QProcess::Running);
    }

    // LaunchSearch brings the window forward; the terms reach its search, which then holds
    // what the Shell found.
    void launchSearchKeepsTheInstance()
    {
        call(providerPath, providerInterface, QStringLiteral("LaunchSearch"), {QStringList{"github", "bob"}, 0u});
        QTest::qWait(300);
        // Still one window: the existing one is reused for the search, and the app is not locked
        // by it.
        QCOMPARE(appWindows(), 1);
        QVERIFY(unlocked());
    }
};

int main(int argc, char* argv[])
{
    // The server has to run before QGuiApplication is built, because Qt connects to the display in
    // that constructor; hence a main of its own in place of QTEST_MAIN. Declared first, it is also
    // destroyed last, after Qt has let go of the display.
    XServer server;
    if (!server.startForThisProcess())
        return 1;
    QGuiApplication app(argc, argv);
    TestDesktopSearch test;
    // qExec returns the number of failed tests, or another non-zero value on error, so the process
    // exits with 0 only when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopsearch.moc"
