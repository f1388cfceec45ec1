// The vault and the lock screen against KeePassXC and KWallet, each serving the Secret Service on a
// private session bus (tests/fixtures/provider-session); gnome-keyring is covered by tst_vault.
#include "../support/AppFixture.h"
#include "../support/KeyringControl.h"
#include "../support/ProviderControl.h"
#include "../support/SecretTool.h"

#include <KeldrinCore/Vault.h>

#include <QFuture>
#include <QProcess>
#include <QTest>

#include <functional>
#include <optional>

using namespace KeldrinCore;

namespace {

Account make(const QString& issuer, const QString& label)
{
    return Account(QUuid::createUuid(), issuer, label, QStringLiteral("JBSWY3DPEHPK3PXP"), OtpAlgorithm::sha1, 6, 30,
                   OtpType::totp, 0, Date{700000000.5});
}

QList<Account> abc()
{
    return {make(QStringLiteral("Acme"), QStringLiteral("A")), make(QStringLiteral("Bank"), QStringLiteral("B")),
            make(QStringLiteral("Cloud"), QStringLiteral("C"))};
}

QByteArray document(const QList<Account>& accounts) { return VaultPayload{2, accounts}.encoded(); }

// The error a vault operation running on the pool ends with, while this thread answers dialogs.
std::optional<VaultError> errorOf(QFuture<void> operation)
{
    if (!QTest::qWaitFor([&] { return operation.isFinished(); }, 30000))
        return VaultError(VaultError::osStatus, 0);  // hung: no kind the tests expect
    try {
        operation.waitForFinished();
    } catch (const VaultError& error) {
        return error;
    }
    return std::nullopt;
}

QFuture<void> loadInBackground()
{
    return Vault::loadAsync(nullptr).then([](const VaultLoadResult&) {});
}

}  // namespace

class TestProviders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!ProviderControl::provider().isEmpty(), "run through tests/fixtures/provider-session");
    }

    void init()
    {
        QVERIFY(ProviderControl::unlock());
        Vault::deleteAll();
        QCOMPARE(SecretTool::itemCount(), 0);
    }

    // KeePassXC expands placeholders in a text secret; the document must come back as written, and
    // `secret-tool lookup` must still print it.
    void documentComesBackByteForByte_data()
    {
        QTest::addColumn<QList<Account>>("accounts");
        QTest::newRow("placeholders in names")
            << QList<Account>{make(QStringLiteral("Acme"), QStringLiteral("a}{TITLE}")),
                              make(QStringLiteral("{USERNAME}{PASSWORD}"), QStringLiteral("x}{DT_UTC_YEAR}")),
                              make(QStringLiteral("{REF:P@I:0}"), QStringLiteral("{S:Notes}"))};
        QTest::newRow("text beyond ASCII") << QList<Account>{make(QStringLiteral("银行"), QStringLiteral("小明 🙂"))};
    }
    void documentComesBackByteForByte()
    {
        QFETCH(QList<Account>, accounts);
        Vault::save(accounts, nullptr);
        QCOMPARE(Vault::load(nullptr).accounts, accounts);
        QCOMPARE(SecretTool::lookup(), document(accounts));
        QCOMPARE(SecretTool::itemCount(), 1);
    }

    // Earlier versions stored the document as text/plain: still read, and stored as bytes at the
    // next change, after which placeholders survive.
    void textItemOfEarlierVersionsIsReadAndRewritten()
    {
        const QList<Account> old = abc();
        QVERIFY(SecretTool::store(document(old)));
        QCOMPARE(Vault::load(nullptr).accounts, old);

        const QList<Account> changed = old + QList<Account>{make(QStringLiteral("Dock"), QStringLiteral("d}{TITLE}"))};
        Vault::save(changed, nullptr);
        QCOMPARE(Vault::load(nullptr).accounts, changed);
        QCOMPARE(SecretTool::itemCount(), 1);
    }

    void readSurvivesALostSession()
    {
        const QList<Account> accounts = abc();
        Vault::save(accounts, nullptr);
        QVERIFY(KeyringControl::closeOwnSession());
        QCOMPARE(Vault::load(nullptr).accounts, accounts);
        QVERIFY(KeyringControl::closeOwnSession());
        Vault::save(accounts.mid(1), nullptr);
        QCOMPARE(Vault::load(nullptr).accounts, accounts.mid(1));
    }

    // KWallet fails about one fresh session in a hundred, at random. Here the failure is its own
    // refusal of a client key that starts with a zero byte, brought on for several sessions in a row.
    void randomSessionFailuresAreRetried_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("saving");
        QTest::newRow("load after one") << 1 << false;
        QTest::newRow("load after three in a row") << 3 << false;
        QTest::newRow("save after three in a row") << 3 << true;
        QTest::newRow("load after eight in a row") << 8 << false;
    }
    void randomSessionFailuresAreRetried()
    {
        if (ProviderControl::isKeePassXC())
            QSKIP("KWallet's failure");
        QFETCH(int, failures);
        QFETCH(bool, saving);
        const QList<Account> accounts = abc();
        Vault::save(accounts, nullptr);
        {
            KeyringControl::ShortKeySessions shortKeys(failures);
            if (saving)
                Vault::save(accounts.mid(1), nullptr);
            QCOMPARE(Vault::load(nullptr).accounts, saving ? accounts.mid(1) : accounts);
            QCOMPARE(shortKeys.shortened(), failures);
        }
        QCOMPARE(SecretTool::itemCount(), 1);
    }

    // A provider that refuses every session: the load gives up once the call limit has passed, as
    // an error of the store, and does not flood the provider with sessions meanwhile.
    void sessionsThatAlwaysFailGiveUp()
    {
        if (ProviderControl::isKeePassXC())
            QSKIP("KWallet's failure");
        Vault::save(abc(), nullptr);
        KeyringControl::ShortKeySessions shortKeys(1 << 20);
        const auto error = errorOf(loadInBackground());
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::osStatus);
        QCOMPARE(error->status(), VaultError::statusInternal);
        QVERIFY2(shortKeys.shortened() > 8 && shortKeys.shortened() < 60,
                 qPrintable(QString::number(shortKeys.shortened())));
    }

    // Every start of the app is a fresh session; none may fail to read.
    void freshProcessesAllRead()
    {
        Vault::save(abc(), nullptr);
        for (int i = 0; i < 30; ++i) {
            QProcess probe;
            probe.start(QStringLiteral(VAULT_PROBE), {QStringLiteral("load")});
            QVERIFY(probe.waitForFinished(60000));
            QCOMPARE(probe.readAllStandardOutput(), QByteArray("load 3 ok\n"));
        }
    }

    // A locked database hides its items from a search: that must read as locked, never as an
    // empty vault, and a save made then must neither create a second item nor overwrite.
    void lockedStoreNeverReadsEmpty()
    {
        const QList<Account> stored = abc();
        Vault::save(stored, nullptr);
        QVERIFY(ProviderControl::lock());

        QFuture<void> load = loadInBackground();
        QVERIFY(ProviderControl::dismissDialog());
        auto error = errorOf(load);
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::locked);

        // An import after a load that saw nothing: dismissed, it fails as locked.
        const QList<Account> imported{make(QStringLiteral("Dock"), QStringLiteral("D"))};
        QFuture<void> save = Vault::saveAsync(imported, nullptr, Vault::LastLoad::foundNothing);
        QVERIFY(ProviderControl::dismissDialog());
        error = errorOf(save);
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::locked);

        // Answered, the store opens and shows the item the load missed: a conflict, not an overwrite.
        save = Vault::saveAsync(imported, nullptr, Vault::LastLoad::foundNothing);
        QVERIFY(ProviderControl::answerDialog());
        error = errorOf(save);
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::conflict);

        QCOMPARE(Vault::load(nullptr).accounts, stored);
        QCOMPARE(SecretTool::itemCount(), 1);
    }

    // The provider's own unlock dialog cancelled: the lock screen says why and tries again.
    void cancelledDialogIsShownOnTheLockScreen()
    {
        Vault::save(abc(), nullptr);
        QVERIFY(ProviderControl::lock());
        Fixture f;
        f.answerWith(qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD"));
        f.state.unlock();
        QVERIFY(ProviderControl::dismissDialog());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.busy(), 20000);
        QVERIFY(f.state.locked());
        QVERIFY(!f.state.error());
        QCOMPARE(f.state.unlockProblem(), QStringLiteral("已取消解锁"));

        QVERIFY(ProviderControl::unlock());
        f.state.unlock();
        QVERIFY(f.state.unlockProblem().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.locked() && !f.state.busy(), 20000);
        QCOMPARE(f.state.accounts().size(), 3);
    }
};

QTEST_MAIN(TestProviders)
#include "tst_providers.moc"
