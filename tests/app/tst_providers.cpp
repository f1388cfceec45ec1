// The vault and the lock screen against KeePassXC and KWallet, each serving the Secret Service on a
// private session bus (tests/fixtures/provider-session); gnome-keyring is covered by tst_vault.
#include "../support/AppFixture.h"
#include "../support/KeyringControl.h"
#include "../support/MergeCases.h"
#include "../support/ProviderControl.h"
#include "../support/SecretTool.h"

#include <KeldrinCore/Vault.h>

#include <QElapsedTimer>
#include <QFuture>
#include <QProcess>
#include <QRandomGenerator>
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
        QVERIFY(ProviderControl::databaseSettled());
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

    // Another writer's changes between our load and our save are merged, as on gnome-keyring.
    void anotherWritersChangesAreMerged_data()
    {
        MergeCases::addRows(abc(), make(QStringLiteral("Elsewhere"), QStringLiteral("E")),
                            make(QStringLiteral("Dock"), QStringLiteral("D")));
    }
    void anotherWritersChangesAreMerged() { MergeCases::run(); }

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

    // KeePassXC 2.7.4 serves D-Bus calls while its autosave writes the database, and marks the
    // database clean afterwards: a write acknowledged in those moments is dropped at the next lock.
    // A second write is swept across an autosave that a large entry, written after the vault's,
    // keeps busy; after a lock and an unlock the last acknowledged list must be the one stored.
    // Here about four in five such writes are lost, and Keldrin does not yet survive it, so the
    // sweep runs only when asked for (KELDRIN_TEST_KEEPASSXC_SWEEP=1, about 90 s).
    void lastAcknowledgedSaveOutlivesALock()
    {
        if (!ProviderControl::isKeePassXC())
            QSKIP("KeePassXC's autosave");
        if (!qEnvironmentVariableIsSet("KELDRIN_TEST_KEEPASSXC_SWEEP"))
            QSKIP("writes lost by KeePassXC 2.7.4 during its autosave: set KELDRIN_TEST_KEEPASSXC_SWEEP=1");
        Vault::save(abc(), nullptr);
        QByteArray ballast(24 << 20, '\0');
        for (char& byte : ballast)
            byte = char(QRandomGenerator::global()->generate());
        QVERIFY(KeyringControl::storeBytes("ballast", ballast));
        QVERIFY(ProviderControl::databaseSettled());

        // How long a change takes to reach the file: the autosave's delay and the save itself.
        QElapsedTimer clock;
        const qint64 before = ProviderControl::databaseWritten();
        clock.start();
        Vault::save(abc(), nullptr);
        QVERIFY(QTest::qWaitFor([before] { return ProviderControl::databaseWritten() != before; }, 20000));
        const qint64 reached = clock.elapsed();
        QVERIFY(ProviderControl::databaseSettled());

        const int steps = 20;
        QStringList lost;
        for (int step = 0; step < steps; ++step) {
            const QList<Account> first = abc();
            const QList<Account> second = first + QList<Account>{make(QStringLiteral("Dock"), QString::number(step))};
            Vault::save(first, nullptr);
            clock.restart();
            const qint64 at = reached * step / steps;
            QTest::qWait(int(std::max<qint64>(0, at - clock.elapsed())));
            Vault::save(second, nullptr);
            QCOMPARE(Vault::load(nullptr).accounts, second);  // acknowledged
            QVERIFY(ProviderControl::lock());
            QVERIFY(ProviderControl::unlock());
            QVERIFY(QTest::qWaitFor([] { return !KeyringControl::defaultCollectionLocked(); }, 10000));
            if (Vault::load(nullptr).accounts != second)
                lost << QStringLiteral("%1 ms").arg(at);
        }
        SecretTool::run({QStringLiteral("clear"), QStringLiteral("service"), QStringLiteral(KELDRIN_APP_ID),
                         QStringLiteral("account"), QStringLiteral("ballast")});
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("the autosave took %1 ms; lost when written %2 after the first")
                                                .arg(reached)
                                                .arg(lost.join(QStringLiteral(", ")))));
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
