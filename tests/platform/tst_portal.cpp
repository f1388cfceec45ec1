// The desktop portal as the app uses it: the colour scheme followed live and the file chooser,
// against a stand-in portal on the private session bus (and with none at all).
#include <platform/Appearance.h>
#include <platform/PortalFileChooser.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");

// Runs the stand-in portal for as long as it lives.
class StandIn {
public:
    // Waits up to five seconds for the process to print "ready" as its first line. A constructor
    // cannot report failure to the test, so each test checks ready() before it goes on.
    explicit StandIn(const QStringList& args)
    {
        m_process.start(QStringLiteral(STAND_IN_PORTAL), args);
        m_ready = m_process.waitForReadyRead(5000) && m_process.readLine().trimmed() == "ready";
    }
    // Ends the process and then polls the bus until the name is free. chooserWithoutPortalSaysSo
    // depends on this, as it requires that no portal is registered.
    ~StandIn()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        // The name is gone before the next test looks for a portal.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName));
    }
    bool ready() const { return m_ready; }
    // A line may already be buffered from an earlier read, and waiting for new data would then
    // only run into the timeout. If nothing arrives within five seconds the result is empty, and
    // the caller's comparison fails.
    QByteArray nextLine()
    {
        if (!m_process.canReadLine())
            m_process.waitForReadyRead(5000);
        return m_process.readLine().trimmed();
    }
    bool setScheme(uint scheme)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(portalName, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("app.keldrin.test.Portal"),
                                                           QStringLiteral("SetColorScheme"));
        call << scheme;
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// The middle list holds MIME types and the last one file name patterns, which are empty here.
// chooserTakesPatternsAndOneFile covers the opposite case.
const QList<Platform::PortalFileChooser::Filter> imageFilter{
    {QStringLiteral("图片"), {QStringLiteral("image/png"), QStringLiteral("image/*")}, {}}};

}  // namespace

class TestPortal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void colourSchemeFollowsTheDesktopLive()
    {
        StandIn portal({QStringLiteral("--scheme"), QStringLiteral("2")});
        QVERIFY(portal.ready());
        Platform::Appearance appearance;
        QVERIFY(appearance.followsChanges());
        // The test counts on the first value arriving through the event loop, after the
        // constructor has returned, so the spy is in place before wait() lets events run.
        QSignalSpy changed(&appearance, &Platform::Appearance::changed);
        // The value read at start: light.
        QVERIFY(changed.wait(5000));
        QCOMPARE(appearance.dark(), false);

        QVERIFY(portal.setScheme(1));
        QTRY_VERIFY_WITH_TIMEOUT(appearance.dark(), 5000);
        // Lightness runs from 0 to 255, so 128 divides dark window colours from light ones.
        QVERIFY(appearance.window().lightness() < 128);
        QVERIFY(portal.setScheme(2));
        QTRY_VERIFY_WITH_TIMEOUT(!appearance.dark(), 5000);
        QVERIFY(appearance.window().lightness() >= 128);
    }

    void aPortalStartedLaterIsFollowedToo()
    {
        Platform::Appearance appearance;
        // Gives the search for a portal time to end without a result. The answer then has to come
        // from the application's palette.
        QTest::qWait(200);
        QCOMPARE(appearance.dark(), QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
        StandIn portal({});
        QVERIFY(portal.ready());
        // Asks for the opposite of the present state, so that a change must follow whatever the
        // palette was. From light it sends 1 and waits for dark.
        QVERIFY(portal.setScheme(appearance.dark() ? 2 : 1));
        // Still the old value: the blocking call above runs no event loop, so the change has not
        // been delivered to this object yet.
        const bool wasDark = appearance.dark();
        QTRY_VERIFY_WITH_TIMEOUT(appearance.dark() != wasDark, 5000);
    }

    void chooserWithoutPortalSaysSo()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName));
        Platform::PortalFileChooser chooser;
        QSignalSpy unavailable(&chooser, &Platform::PortalFileChooser::unavailable);
        QSignalSpy chosen(&chooser, &Platform::PortalFileChooser::chosen);
        chooser.open(nullptr, QStringLiteral("选择图片"), QStringLiteral("选择"), imageFilter);
        // The failure is reported by a signal, and neither an empty choice nor an open chooser may
        // be left behind.
        QVERIFY(unavailable.wait(5000));
        QCOMPARE(chosen.count(), 0);
        QVERIFY(!chooser.isOpen());
    }

    void chooserAnswers_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<QUrl>>("files");
        // The portal answers with encoded addresses: b%20c.jpg has to come out as the file "b
        // c.jpg".
        QTest::newRow("two files") << QStringList{QStringLiteral("file:///tmp/a.png"), QStringLiteral("file:///tmp/b%20c.jpg")}
                                   << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a.png")),
                                                  QUrl(QStringLiteral("file:///tmp/b c.jpg"))};
        QTest::newRow("cancelled") << QStringList{QStringLiteral("--cancel")} << QList<QUrl>{};
    }

    void chooserAnswers()
    {
        QFETCH(QStringList, args);
        QFETCH(QList<QUrl>, files);
        StandIn portal(args);
        QVERIFY(portal.ready());
        Platform::PortalFileChooser chooser;
        QSignalSpy chosen(&chooser, &Platform::PortalFileChooser::chosen);
        QSignalSpy cancelled(&chooser, &Platform::PortalFileChooser::cancelled);
        QSignalSpy unavailable(&chooser, &Platform::PortalFileChooser::unavailable);
        chooser.open(nullptr, QStringLiteral("选择图片"), QStringLiteral("选择"), imageFilter);
        QVERIFY(chooser.isOpen());
        QCOMPARE(QString::fromUtf8(portal.nextLine()),
                 QStringLiteral("OpenFile title=选择图片 multiple=true filters=图片:image/png,image/*"));
        // Waits for whichever of the three signals comes first, so a wrong answer fails the checks
        // below at once instead of after the full five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(chosen.count() + cancelled.count() + unavailable.count() > 0, 5000);
        QCOMPARE(unavailable.count(), 0);
        if (files.isEmpty()) {
            QCOMPARE(cancelled.count(), 1);
            QCOMPARE(chosen.count(), 0);
        } else {
            QCOMPARE(chosen.count(), 1);
            QCOMPARE(chosen.first().first().value<QList<QUrl>>(), files);
        }
        QVERIFY(!chooser.isOpen());
        // One answer per request: nothing more arrives.
        QTest::qWait(300);
        QCOMPARE(chosen.count() + cancelled.count(), 1);
    }

    void chooserTakesPatternsAndOneFile()
    {
        StandIn portal({QStringLiteral("file:///tmp/backup.2fas")});
        QVERIFY(portal.ready());
        Platform::PortalFileChooser chooser;
        QSignalSpy chosen(&chooser, &Platform::PortalFileChooser::chosen);
        // The final false asks for a single file. The other tests leave it out and get
        // multiple=true. Patterns reach the portal marked "glob", and filters are separated by
        // semicolons.
        chooser.open(nullptr, QStringLiteral("选择备份文件"), QStringLiteral("选择"),
                     {{QStringLiteral("备份文件"), {}, {QStringLiteral("*.json"), QStringLiteral("*.2fas")}},
                      {QStringLiteral("所有文件"), {}, {QStringLiteral("*")}}},
                     false);
        QCOMPARE(QString::fromUtf8(portal.nextLine()),
                 QStringLiteral("OpenFile title=选择备份文件 multiple=false "
                                "filters=备份文件:glob *.json,glob *.2fas;所有文件:glob *"));
        QVERIFY(chosen.wait(5000));
        // Even a single file arrives as a list.
        QCOMPARE(chosen.first().first().value<QList<QUrl>>(), QList<QUrl>{QUrl(QStringLiteral("file:///tmp/backup.2fas"))});
    }
};

QTEST_MAIN(TestPortal)

#include "tst_portal.moc"
