/*
 * Checks that the crypto, barcode and camera libraries stay out of the process until a feature
 * needs them, by looking for their file names in the process's own memory map. The parent run
 * draws the unlocked list and expects none of them, then starts this same executable once per
 * feature, passing the slot's name both as argument and in an environment variable. In that child
 * the window is set up again, and the slot compares the map before and after its first use.
 * Separate processes keep one feature's libraries from showing up in another's check.
 */
#include "../support/UnlockedWindow.h"

#include <state/AppState.h>
#include <state/AuthPrompt.h>

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/QRCode.h>
#include <KeldrinCore/Vault.h>
#include <platform/Clipboard.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be referenced like this, or the linker may drop it and the
// engine would not find its types.
Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

using namespace KeldrinCore;

namespace {

// Opened with the first backup read or written.
const QStringList backupLibraries{QStringLiteral("/libcrypto.so."), QStringLiteral("/libargon2.so."),
                                  QStringLiteral("/libsodium.so.")};
// Opened with the first QR code read or drawn.
const QStringList barcodeLibraries{QStringLiteral("/keldrin-barcode.so"), QStringLiteral("/libZXing.so.")};
// Opened with the import sheet's camera tab: the camera's QML module, Qt Multimedia and the sound
// server's client that comes with it.
const QStringList cameraLibraries{QStringLiteral("/libkeldrin-camera.so"), QStringLiteral("/libQt6Multimedia.so."),
                                  QStringLiteral("/libpulse.so.")};

// Returns the entries found, in the order given. An empty result therefore means none is mapped,
// and a result equal to the argument means all of them are.
QStringList mapped(const QStringList& libraries)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/maps");
    const QString text = QString::fromUtf8(maps.readAll());
    QStringList found;
    // Plain substring search: the leading slash ties an entry to the start of a file name and the
    // trailing dot leaves the version open, so "/libcrypto.so." matches "/usr/lib/libcrypto.so.3".
    for (const QString& library : libraries)
        if (text.contains(library))
            found << library;
    return found;
}

// A missing file aborts the run through qFatal, so callers use the bytes without checking.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(KELDRIN_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The id is new on each call. The 20 key bytes encode to 32 Base32 characters, with no padding
// needed.
Account sample()
{
    return Account(QUuid::createUuid(), QStringLiteral("Example"), QStringLiteral("alice@example.com"),
                   Base32::encode(QByteArray("12345678901234567890")), OtpAlgorithm::sha1, 6, 30, OtpType::totp, 0,
                   Date{700000000});
}

// Each feature's first use is checked in a process of its own: this test, run again with the
// feature's function alone.
constexpr char childVariable[] = "KELDRIN_LAZY_FEATURE";

}  // namespace

// The app's own window, unlocked with twenty accounts, in this process: what it maps to draw the
// list is what a start maps.
class TestLazyLibraries : public QObject {
    Q_OBJECT

    AppState m_state{Platform::Clipboard::system()};
    // Declared after the state so that it is destroyed first: the QML objects go while the state
    // they were given still exists.
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;

private slots:
    void initTestCase()
    {
        m_window = openUnlockedWindow(m_state, m_engine);
        QVERIFY(m_window);
    }

    void unlockedListDrawsWithoutThem()
    {
        int frames = 0;
        connect(m_window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        m_window->update();
        // Waits for a swapped frame, so that the check below also covers what rendering itself
        // maps.
        QTRY_VERIFY(frames > 0);
        QCOMPARE(m_state.model()->rowCount(), 20);
        QCOMPARE(mapped(backupLibraries + barcodeLibraries + cameraLibraries), QStringList());
    }

    // Each value must be the exact name of a slot below, since it selects the function in the
    // child and is what isChild() compares. The row titles serve the reports.
    void firstUseLoadsItsLibraries_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::newRow("backup import") << QStringLiteral("backupImport");
        QTest::newRow("export") << QStringLiteral("aegisExport");
        QTest::newRow("screenshot") << QStringLiteral("screenshot");
        QTest::newRow("transfer codes") << QStringLiteral("transferCodes");
        QTest::newRow("camera tab") << QStringLiteral("cameraTab");
    }

    void firstUseLoadsItsLibraries()
    {
        // Keeps a process that already carries the variable from starting children of its own.
        if (qEnvironmentVariableIsSet(childVariable))
            QSKIP("the child runs one feature");
        QFETCH(QString, feature);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), feature);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Given a function name, Qt Test runs that function with initTestCase before it, so the
        // child has its own unlocked window first.
        child.start(QCoreApplication::applicationFilePath(), {feature});
        QVERIFY(child.waitForFinished(60000));
        // The exit code is non-zero when a check failed, and a crash shows in the exit status. A
        // skipped slot still exits with 0, which is why the variable has to match the slot's name.
        // The child's merged output becomes the failure message.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
    }

    // The features, each run by firstUseLoadsItsLibraries in a fresh process after the list is drawn.
    void backupImport()
    {
        if (!isChild())
            QSKIP("run in a process of its own by firstUseLoadsItsLibraries");
        QCOMPARE(mapped(backupLibraries), QStringList());
        // The expectations are keyed by backup file name; the entry holds the password and the
        // accounts to be found.
        const QJsonObject expected = QJsonDocument::fromJson(fixture(QStringLiteral("backup/expected.json")))
                                         .object()[u"aegis-encrypted.json"]
                                         .toObject();
        const BackupContents contents =
            Backup::read(fixture(QStringLiteral("backup/aegis-encrypted.json")), expected[u"password"].toString());
        QCOMPARE(contents.accounts.size(), expected[u"accounts"].toArray().size());
        QCOMPARE(mapped(backupLibraries), backupLibraries);
        QCOMPARE(mapped(barcodeLibraries), QStringList());
    }

    void aegisExport()
    {
        if (!isChild())
            QSKIP("run in a process of its own by firstUseLoadsItsLibraries");
        QCOMPARE(mapped(backupLibraries), QStringList());
        const QByteArray vault = Backup::exportAegis({sample()}, QStringLiteral("kd-test-export"));
        // Reading the vault back with the same password shows the export is usable. The library
        // check after it covers both steps together.
        QCOMPARE(Backup::read(vault, QStringLiteral("kd-test-export")).accounts.size(), 1);
        QCOMPARE(mapped(backupLibraries), backupLibraries);
    }

    void screenshot()
    {
        if (!isChild())
            QSKIP("run in a process of its own by firstUseLoadsItsLibraries");
        QCOMPARE(mapped(barcodeLibraries), QStringList());
        const std::optional<QString> text = QRCode::decode(fixture(QStringLiteral("images/screenshot.png")));
        // Must come before the dereference below: decode gives an empty optional when it has no
        // text to return.
        QVERIFY(text);
        QVERIFY(text->startsWith(QLatin1String("otpauth://totp/Example:alice@example.com?")));
        QCOMPARE(mapped(barcodeLibraries), barcodeLibraries);
        QCOMPARE(mapped(backupLibraries), QStringList());
    }

    void transferCodes()
    {
        if (!isChild())
            QSKIP("run in a process of its own by firstUseLoadsItsLibraries");
        QCOMPARE(mapped(barcodeLibraries), QStringList());
        const QStringList links = Backup::exportMigration({sample()});
        // One account has to fit in one link; this also guards the constFirst() calls that follow.
        QCOMPARE(links.size(), 1);
        const QImage code = QRCode::encode(links.constFirst(), 4);
        QVERIFY(!code.isNull());
        QCOMPARE(QRCode::decode(code), links.constFirst());
        QCOMPARE(mapped(barcodeLibraries), barcodeLibraries);
    }

    // The import sheet opens on the camera's tab: its scanner comes up with the camera's module.
    void cameraTab()
    {
        if (!isChild())
            QSKIP("run in a process of its own by firstUseLoadsItsLibraries");
        QCOMPARE(mapped(cameraLibraries), QStringList());
        m_state.setImporting(true);
        // Keeps the event loop running until the preview item exists. Reading the map straight
        // after setImporting could come before the camera's module is loaded.
        QTRY_VERIFY(m_window->findChild<QQuickItem*>(QStringLiteral("cameraPreview")));
        QCOMPARE(mapped(cameraLibraries), cameraLibraries);
        QCOMPARE(mapped(backupLibraries + barcodeLibraries), QStringList());
    }

private:
    // True just for the slot the parent named, so a full run of the executable skips the feature
    // slots and leaves its own map untouched by them.
    static bool isChild()
    {
        return qEnvironmentVariable(childVariable) == QString::fromLatin1(QTest::currentTestFunction());
    }
};

QTEST_MAIN(TestLazyLibraries)
#include "tst_lazylibraries.moc"
