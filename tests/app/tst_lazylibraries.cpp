#include "../support/KeyringControl.h"

#include <state/AppState.h>
#include <state/AuthPrompt.h>

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>
#include <platform/Clipboard.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

using namespace KeldrinCore;

namespace {

// The libraries a backup needs: opened with the first backup read or written, never to show the list.
const QStringList backupLibraries{QStringLiteral("/libcrypto.so."), QStringLiteral("/libargon2.so."),
                                  QStringLiteral("/libsodium.so.")};

QStringList mapped(const QStringList& libraries)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/maps");
    const QString text = QString::fromUtf8(maps.readAll());
    QStringList found;
    for (const QString& library : libraries)
        if (text.contains(library))
            found << library;
    return found;
}

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(KELDRIN_FIXTURES "/backup/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

}  // namespace

// The app's own window, unlocked with twenty accounts, in this process: what it maps to draw the
// list is what a start maps.
class TestLazyLibraries : public QObject {
    Q_OBJECT

    AppState m_state{Platform::Clipboard::system()};
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(KeyringControl::unlockDefaultCollection(qgetenv("KELDRIN_TEST_KEYRING_PASSWORD")));
        Vault::deleteAll();
        OrderStore::save({});
        QList<Account> accounts;
        for (int i = 0; i < 20; ++i)
            accounts << Account(QUuid::createUuid(), QStringLiteral("Service %1").arg(i + 1),
                                QStringLiteral("user%1@example.com").arg(i + 1),
                                Base32::encode(QByteArray::number(i).repeated(20).left(20)), OtpAlgorithm::sha1, 6,
                                30, OtpType::totp, 0, Date{700000000});
        Vault::save(accounts, nullptr);

        Platform::AuthPrompt* prompt = m_state.authPrompt();
        connect(prompt, &Platform::AuthPrompt::asked, prompt,
                [prompt] { prompt->submit(qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD")); });
        AppState::setInstance(&m_state);
        m_engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY_WITH_TIMEOUT(!m_state.locked(), 15000);
        auto* lockLayer = m_window->findChild<QQuickItem*>(QStringLiteral("lockLayer"));
        QVERIFY(lockLayer);
        QTRY_VERIFY(!lockLayer->property("active").toBool());
    }

    void unlockedListDrawsWithoutThem()
    {
        int frames = 0;
        connect(m_window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        m_window->update();
        QTRY_VERIFY(frames > 0);
        QCOMPARE(m_state.model()->rowCount(), 20);
        QCOMPARE(mapped(backupLibraries), QStringList());
    }

    void backupImportLoadsThem()
    {
        const QJsonObject expected =
            QJsonDocument::fromJson(fixture(QStringLiteral("expected.json"))).object()[u"aegis-encrypted.json"].toObject();
        const BackupContents contents =
            Backup::read(fixture(QStringLiteral("aegis-encrypted.json")), expected[u"password"].toString());
        QCOMPARE(contents.accounts.size(), expected[u"accounts"].toArray().size());
        QCOMPARE(mapped(backupLibraries), backupLibraries);
    }
};

QTEST_MAIN(TestLazyLibraries)
#include "tst_lazylibraries.moc"
