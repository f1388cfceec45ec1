// The vault and the lock screen against KeePassXC and KWallet, each serving the Secret Service on a
// private session bus (tests/fixtures/provider-session); gnome-keyring is covered by tst_vault.
#include "../support/AppFixture.h"
#include "../support/KeyringControl.h"
#include "../support/ProviderControl.h"
#include "../support/SecretTool.h"

#include <KeldrinCore/Vault.h>

#include <QFuture>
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
