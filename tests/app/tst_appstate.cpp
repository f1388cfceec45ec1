/*
 * Drives AppState as the app would, against a real Secret Service keyring and PAM stack, with
 * passwords taken from the environment. Most tests put accounts into the vault, unlock through a
 * Fixture, make a change, and then compare three things that can differ: the list on show, the
 * stored display order and the vault's content. Changes appear in the list at once, while their
 * writes finish later, so a check on the vault has to wait for them. Keyring, order store and
 * clipboard are shared by all tests, and init() resets them before each one.
 */
#include "../support/KeyringControl.h"
#include "../support/AppFixture.h"
#include "../support/SecretTool.h"

#include <import/ImportLauncher.h>
#include <state/AppState.h>
#include <platform/SystemLanguage.h>
#include <state/RingClock.h>

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/TOTP.h>
#include <KeldrinCore/Vault.h>
#include <platform/Clipboard.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>

using namespace KeldrinCore;

namespace {

const QByteArray keyringPassword = qgetenv("KELDRIN_TEST_KEYRING_PASSWORD");

// The secret follows from issuer and label, so a second call with the same names gives a duplicate
// by content under another id. The type is time-based unless given, and the counter matters for
// counter-based accounts.
Account make(const QString& issuer, const QString& label, OtpType type = OtpType::totp, qint64 counter = 0)
{
    return Account(QUuid::createUuid(), issuer, label, Base32::encode(issuer.toUtf8() + label.toUtf8()), OtpAlgorithm::sha1,
                   6, 30, type, counter, Date{700000000.5});
}

QStringList labels(const QList<Account>& accounts)
{
    QStringList out;
    for (const Account& account : accounts)
        out << account.label;
    return out;
}

// For comparison with OrderStore, which keeps the display order as ids.
QList<QUuid> ids(const QList<Account>& accounts)
{
    QList<QUuid> out;
    for (const Account& account : accounts)
        out << account.id;
    return out;
}

// Reads the vault afresh and past any AppState, so it shows what was really written, in the
// vault's own order and not the displayed one. It needs an unlocked keyring.
QList<Account> stored() { return Vault::load(nullptr).accounts; }

// The three accounts A, B, C, stored in that order.
QList<Account> storeABC()
{
    const QList<Account> accounts = {make("Acme", "A"), make("Bank", "B"), make("Cloud", "C")};
    // Written straight to the vault: a state that is already unlocked learns nothing of it, which
    // the tests with a second writer rely on. The display order isn't touched.
    Vault::save(accounts, nullptr);
    return accounts;
}

}  // namespace

// Qt Test calls init() before each test and before each row of a data-driven one, so a row may
// leave the vault changed. The tests share one keyring and can't run side by side.
class TestAppState : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A write of the previous test may still be on its way to the keyring.
        QThreadPool::globalInstance()->waitForDone();
        // Some tests lock the collection, and one that fails halfway leaves it so. It has to be
        // open before deleteAll can clear the vault. If this check fails, Qt Test doesn't go on to
        // the test itself.
        QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword));
        Vault::deleteAll();
        OrderStore::save({});
        QGuiApplication::clipboard()->clear();
    }

    void startsLockedAndTicks()
    {
        Fixture f;
        // The time is already there before this test has let any timer run, so the views have a
        // value to draw from the start.
        QCOMPARE(f.state.now().unixTime(), 1'700'000'001.0);
        QVERIFY(f.state.locked());
        QVERIFY(!f.state.busy());
        QVERIFY(f.state.accounts().isEmpty());
        QVERIFY(!f.state.error());
        QVERIFY(!f.state.deleteCandidate());
        QVERIFY(!f.state.isImporting());
        QVERIFY(f.state.searchQuery().isEmpty());
        // The clock runs while locked, each tick a fresh reading.
        QTRY_VERIFY(f.state.now().unixTime() >= 1'700'000'004.0);
    }

    void ticksJustAfterTheWholeSecond_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<int>("untilTick");
        // The expected delay is what remains of the second plus 2 ms, so that the tick lands past
        // the boundary: 1000 + 2, then 750 + 2. In the last row 0.5 ms remain, and 2.5 becomes 3
        // because rounding down would eat into that margin.
        QTest::newRow("on the second") << 1'700'000'000.0 << 1002;
        QTest::newRow("into the second") << 1'700'000'000.25 << 752;
        QTest::newRow("its last millisecond") << 1'700'000'000.9995 << 3;
    }

    void ticksJustAfterTheWholeSecond()
    {
        // A new code must show when its period begins, not up to a second later.
        QFETCH(double, now);
        QFETCH(int, untilTick);
        // The clock stands still, so the delay depends on the row's value alone and not on how
        // long the test takes.
        AppState state(Platform::Clipboard::system(), [now] { return Date::fromUnixTime(now); });
        QCOMPARE(state.untilNextTick(), std::chrono::milliseconds(untilTick));
    }

    void ringsStepInPhaseWithTheSecond()
    {
        // A clock of whole seconds, ticking every 200 ms of real time: the steps come from the
        // state's second, not from the wall clock.
        double seconds = 1'700'000'000;
        // Each reading moves the clock on by a whole second, although 200 ms of real time pass
        // between ticks. The lambda refers to `seconds`, which is declared first so that it
        // outlives the state.
        AppState state(Platform::Clipboard::system(), [&] { return Date::fromUnixTime(seconds += 1); },
                       std::chrono::milliseconds(200));
        RingClock rings(&state);
        QList<QList<double>> perSecond;  // what the rings drew at, in ms after the second began
        connect(&rings, &RingClock::msChanged, this, [&] {
            const double secondMs = state.now().unixTime() * 1000;
            // A new group begins when the rings stand at the start of the state's second, or at
            // its end as they do in the background. The isEmpty test comes first so that last()
            // has a group to append to, even if the first value is neither.
            if (perSecond.isEmpty() || rings.ms() == secondMs || rings.ms() == secondMs + 1000)
                perSecond.append(QList<double>());
            perSecond.last() << rings.ms() - secondMs;
        });

        // On show: the second itself and the steps between it and the next. A loaded machine
        // may start the next second before the last step; a step never comes out of place.
        QList<double> glide;
        // Stops one step short of the full second, because the next value to be drawn is the start
        // of the following second.
        for (int step = 0; step < RingClock::stepsPerSecond; ++step)
            glide << step * RingClock::stepMs;
        rings.setActive(true);
        // count() looks for groups equal to the whole glide, so this waits until two seconds have
        // been drawn without a step cut off.
        QVERIFY(QTest::qWaitFor([&] { return perSecond.count(glide) >= 2; }, 10000));
        // A group may be shorter than the glide but has to match its beginning. A skipped,
        // repeated or reordered step fails here, while a second cut short by a slow machine
        // passes.
        for (const QList<double>& steps : perSecond)
            QCOMPARE(steps, glide.mid(0, steps.size()));

        // In the background: once a second, already at the second's final value.
        rings.setActive(false);
        perSecond.clear();
        QVERIFY(QTest::qWaitFor([&] { return perSecond.size() >= 3; }, 10000));
        perSecond.removeFirst();  // a step may have been on its way
        for (const QList<double>& steps : perSecond)
            QCOMPARE(steps, QList<double>({1000}));
    }

    void unlockWithPasswordAppliesOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("shown");
        // How an order applies is tst_accountlist's table; these check that unlocking applies it.
        QTest::newRow("no stored order") << QStringList() << QStringList{"A", "B", "C"};
        QTest::newRow("C, unknown, A") << QStringList{"C", "X", "A"} << QStringList{"C", "A", "B"};
    }
    void unlockWithPasswordAppliesOrder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, shown);
        const QList<Account> accounts = storeABC();
        QList<QUuid> orderIds;
        for (const QString& label : order) {
            const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.label == label; });
            // A label that no account has, such as "X", becomes a random id, like one left over
            // from an account that is gone.
            orderIds << (it == accounts.end() ? QUuid::createUuid() : it->id);
        }
        // Has to happen before the unlock, as it is the unlock that is expected to pick the order
        // up.
        OrderStore::save(orderIds);

        Fixture f;
        QVERIFY(f.unlock());
        QCOMPARE(labels(f.state.accounts()), shown);
        QVERIFY(!f.state.error());
        QCOMPARE(f.state.model()->rowCount(), 3);
    }

    void refusedUnlockStaysQuiet_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("questions");
        QTest::newRow("cancelled") << std::optional<QString>() << 1;
        // One attempt asks up to three times when the answers are wrong, whereas a cancel ends it
        // after the first question.
        QTest::newRow("wrong password three times") << std::optional(QStringLiteral("not the password")) << 3;
    }
    void refusedUnlockStaysQuiet()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, questions);
        storeABC();
        Fixture f;
        f.answerWith(answer);
        // Counting the questions is also what exposes a second attempt: if the repeated unlock()
        // below started one, more would be asked than the row expects.
        QSignalSpy asked(f.state.authPrompt(), &Platform::AuthPrompt::asked);
        f.state.unlock();
        f.state.unlock();  // already under way: no second attempt
        QVERIFY(f.state.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.busy(), 10000);
        QVERIFY(f.state.locked());
        QVERIFY(f.state.accounts().isEmpty());
        QVERIFY(!f.state.error());
        // A cancel or wrong passwords are the user's own doing, so neither an alert nor a line
        // under the button explains them. Contrast lockedKeyringIsARefusal, where the user
        // couldn't know the reason.
        QVERIFY(f.state.unlockProblem().isEmpty());
        QCOMPARE(asked.size(), questions);
    }

    // Each set-up runs in a child, since pam_wrapper reads the service files when a process starts.
    // The vault holds a document that cannot be read, so a read would show as an error.
    void failsClosed_data()
    {
        QTest::addColumn<QByteArray>("stack");      // empty: the session's working stack
        QTest::addColumn<bool>("serviceFile");
        QTest::addColumn<bool>("unknownUser");
        QTest::addColumn<bool>("passwordFileMissing");
        QTest::addColumn<QByteArray>("output");
        // error=0 is the proof that the vault wasn't read, since reading its broken document would
        // have set an error. questions=0 shows that the attempt ended before anyone was asked for
        // a password.
        const QByteArray locked = "locked=1 accounts=0 error=0 questions=0\n";
        // The control for the other rows: with a working stack the password is asked for once, the
        // vault is read and its error appears. Without this row, error=0 elsewhere could just mean
        // that the broken document goes unnoticed.
        QTest::newRow("working stack: the vault is read") << QByteArray() << true << false << false
                                                          << QByteArray("locked=1 accounts=0 error=1 questions=1\n");
        QTest::newRow("no service file at all") << QByteArray() << false << false << false << locked;
        QTest::newRow("a module that errors") << QByteArray() << true << false << true << locked;
        // The account line permits everyone in the rows that bring their own stack, so the refusal
        // can come from the auth lines alone.
        QTest::newRow("a module that cannot load")
            << QByteArray("auth required /nonexistent/pam_missing.so\naccount required pam_permit.so\n") << true
            << false << false << locked;
        QTest::newRow("refused without asking")
            << QByteArray("auth required pam_deny.so\naccount required pam_permit.so\n") << true << false << false
            << locked;
        QTest::newRow("unknown user") << QByteArray() << true << true << false << locked;
        QTest::newRow("a module that says why")
            << QByteArray("auth required " PAM_WRAPPER_MODULES "/pam_chatty.so error\nauth required pam_deny.so\n"
                          "account required pam_permit.so\n")
            << true << false << false << locked;
    }
    void failsClosed()
    {
        QFETCH(QByteArray, stack);
        QFETCH(bool, serviceFile);
        QFETCH(bool, unknownUser);
        QFETCH(bool, passwordFileMissing);
        QFETCH(QByteArray, output);
        QVERIFY(SecretTool::store("this is not a vault document"));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString services = dir.filePath(QStringLiteral("pam"));
        QVERIFY(QDir().mkpath(services));
        // The child gets a service directory of its own. It stays empty when the row wants no
        // service file, and the session's directory isn't modified.
        environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), services);
        if (serviceFile) {
            // Copies the session's working service file unless the row brings its own stack. Both
            // files close at the end of this block, so the content is on disk before the child
            // starts.
            QFile working(qEnvironmentVariable("PAM_WRAPPER_SERVICE_DIR") + QStringLiteral("/keldrin"));
            QVERIFY(working.open(QIODevice::ReadOnly));
            QFile file(services + QStringLiteral("/keldrin"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stack.isEmpty() ? working.readAll() : stack);
        }
        if (passwordFileMissing)
            environment.insert(QStringLiteral("PAM_MATRIX_PASSWD"), dir.filePath(QStringLiteral("missing")));
        if (unknownUser) {
            // Name service answers from files that know another user only.
            QFile passwd(dir.filePath(QStringLiteral("passwd")));
            QVERIFY(passwd.open(QIODevice::WriteOnly));
            passwd.write("someone:x:54321:54321:Someone:/nonexistent:/bin/false\n");
            QFile group(dir.filePath(QStringLiteral("group")));
            QVERIFY(group.open(QIODevice::WriteOnly));
            group.write("someone:x:54321:\n");
            // Set for the child alone, so this process goes on seeing the real user. The two files
            // above are closed when this block ends, which flushes them in time for the child.
            environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), passwd.fileName());
            environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), group.fileName());
            // Appended to the list already there, because replacing it would drop the libraries
            // the session preloads. The leading space in the literal separates the entries.
            environment.insert(QStringLiteral("LD_PRELOAD"),
                               environment.value(QStringLiteral("LD_PRELOAD")) + QStringLiteral(" " NSS_WRAPPER_LIBRARY));
        }

        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(UNLOCK_PROBE), {});
        QVERIFY(probe.waitForFinished(20000));
        const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
        // Splitting "a\n" gives "a" and an empty piece, so one complete line of output is enough
        // to pass and makes lines[1] safe to read.
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines[0] + '\n', output);
        // The control row got past authentication, so there is no message to expect and the checks
        // on its wording don't apply.
        if (output.contains("error=1")) {
            QVERIFY(lines[1].isEmpty());
            return;
        }
        // Says why under the button, with PAM's own words where it gave them in Chinese: its
        // failure texts come from Linux-PAM's catalogue, a module's English notice is left out.
        QCOMPARE(QString::fromUtf8(lines[1]), AppState::authUnavailableMessage);
        // The detail is optional, and a missing third line counts as an empty one. It must be
        // empty for the chatty module and Chinese where a service file exists and the user is
        // known. In the other rows it is just kept free of the English words checked last.
        const QString detail = lines.size() >= 3 ? QString::fromUtf8(lines[2]) : QString();
        if (stack.contains("pam_chatty"))
            QVERIFY2(detail.isEmpty(), qPrintable(detail));
        else if (!unknownUser && serviceFile)
            QVERIFY2(Platform::SystemLanguage::isChinese(detail), lines.join('|').constData());
        QVERIFY2(!detail.contains(QLatin1String("error")) && !detail.contains(QLatin1String("failure")),
                 qPrintable(detail));
        // However authentication fails, the stored document has to come through byte for byte.
        QCOMPARE(SecretTool::lookup(), QByteArray("this is not a vault document"));
    }

    void threeTriesThenQuiet()
    {
        Fixture f;
        Platform::AuthPrompt* prompt = f.state.authPrompt();
        QStringList notices;
        // The notice is noted before the answer is given, so each entry is what the user would see
        // while typing that answer. The first is empty because nothing has gone wrong yet.
        QObject::connect(prompt, &Platform::AuthPrompt::asked, prompt, [prompt, &notices] {
            notices << prompt->notice();
            prompt->submit(QStringLiteral("not the password"));
        });
        QSignalSpy shakes(prompt, &Platform::AuthPrompt::wrongAnswer);
        f.state.unlock();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.busy(), 20000);
        // The prompt stayed open after the first two and said why; the third ended the attempt.
        QCOMPARE(notices, (QStringList{QString(), QStringLiteral("密码错误，请重试"), QStringLiteral("密码错误，请重试")}));
        // Two and not three: the signal belongs to a prompt that stays open for another try, and
        // the third wrong answer closes it.
        QCOMPARE(shakes.size(), 2);
        QVERIFY(!prompt->active());
        QVERIFY(f.state.locked());
        QVERIFY(!f.state.error());
        QVERIFY(f.state.unlockProblem().isEmpty());
    }

    void wrongThenRightUnlocks()
    {
        storeABC();
        Fixture f;
        Platform::AuthPrompt* prompt = f.state.authPrompt();
        int asked = 0;
        QStringList messages, labels;
        QObject::connect(prompt, &Platform::AuthPrompt::asked, prompt, [prompt, &asked, &messages, &labels] {
            messages << prompt->message();
            labels << prompt->label();
            // The counter goes up before the comparison, so the first question gets the wrong
            // password and any later one the right one.
            prompt->submit(++asked == 1 ? QStringLiteral("not the password")
                                        : qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD"));
        });
        f.state.unlock();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.busy(), 20000);
        QCOMPARE(asked, 2);
        // The test module asks in English whatever the language: the field is named "密码" all the same.
        QCOMPARE(messages.value(0).trimmed(), QStringLiteral("Password:"));
        QCOMPARE(labels, (QStringList{QStringLiteral("密码"), QStringLiteral("密码")}));
        QVERIFY(!f.state.locked());
        QCOMPARE(f.state.accounts().size(), 3);
    }

    void emptyVaultUnlocksEmpty()
    {
        Fixture f;
        QVERIFY(f.unlock());
        QVERIFY(f.state.accounts().isEmpty());
        f.state.unlock();  // unlocked already: nothing happens
        QVERIFY(!f.state.busy());
    }

    void unreadableVaultShowsItsError()
    {
        QVERIFY(SecretTool::store("this is not a vault document"));
        Fixture f;
        QVERIFY(!f.unlock());
        QTRY_VERIFY(!f.state.busy());
        QVERIFY(f.state.locked());
        // Unlike a refusal, a broken document raises the alert, with the vault's own description
        // of the error.
        QCOMPARE(f.state.errorMessage(), VaultError(VaultError::encoding).errorDescription());
        // A document that can't be read must not be replaced, as an empty list written over it
        // would destroy the accounts it may still hold.
        QCOMPARE(SecretTool::lookup(), QByteArray("this is not a vault document"));
    }

    void lockedKeyringIsARefusal()
    {
        storeABC();
        // Locked after the accounts are stored, since a locked collection refuses writes.
        QVERIFY(KeyringControl::lockDefaultCollection());
        Fixture f;
        QVERIFY(!f.unlock());
        QTRY_VERIFY(!f.state.busy());
        QVERIFY(f.state.locked());
        QVERIFY(!f.state.error());
        // Said under the unlock button, which tries again.
        QCOMPARE(f.state.unlockProblem(), VaultError(VaultError::locked).errorDescription());
        QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword));
        f.state.unlock();
        // Checked right after the call, without waiting: a new attempt clears the old reason as it
        // starts and not when it succeeds.
        QVERIFY(f.state.unlockProblem().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.locked(), 10000);
        QCOMPARE(f.state.accounts().size(), 3);
    }

    // Another client stores accounts after an empty unlock: an import then keeps both.
    void importAfterAnUnseenItemKeepsBoth()
    {
        Fixture f;
        QVERIFY(f.unlock());
        QVERIFY(f.state.accounts().isEmpty());
        // Stored after the unlock, so the state still believes that the vault is empty when its
        // own change comes.
        const QList<Account> theirs = storeABC();

        QCOMPARE(f.state.add({make("Dock", "D")}), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.state.errorMessage(), VaultError(VaultError::conflict).errorDescription(), 10000);
        // The accounts of the other client come first and the import follows. Writing the state's
        // list as it stood would have left D alone.
        QTRY_COMPARE_WITH_TIMEOUT(labels(stored()), (QStringList{"A", "B", "C", "D"}), 10000);
        QCOMPARE(labels(f.state.accounts()), (QStringList{"A", "B", "C", "D"}));
        // Both clients' accounts must end up in one keyring item; a second item beside the first
        // would split the vault.
        QCOMPARE(SecretTool::itemCount(), 1);
        QVERIFY(!f.state.locked());
    }

    // Another writer replaces the document while the list is open: the next change keeps theirs too.
    void changeAfterAnotherWriterMergesAndSaysSo()
    {
        QList<Account> theirs = storeABC();
        Fixture f;
        QVERIFY(f.unlock());
        // The other writer makes two changes, dropping B and adding E, so that the merge has to
        // handle a deletion as well as an addition.
        theirs.removeAt(1);
        theirs.append(make("Elsewhere", "E"));
        Vault::save(theirs, nullptr);

        QCOMPARE(f.state.add({make("Dock", "D")}), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.state.errorMessage(), AppState::mergedMessage, 10000);
        QCOMPARE(f.state.alertTitle(), QStringLiteral("提示"));
        // Three sources meet here: B was loaded by this state but deleted elsewhere and stays
        // gone, D is this state's own addition, and E is the other writer's. A plain union of both
        // lists would bring B back.
        QCOMPARE(labels(f.state.accounts()), (QStringList{"A", "C", "D", "E"}));
        QVERIFY(f.settle());
        QVERIFY(!f.state.locked());
    }

    void olderLayoutIsRewrittenInStoredOrder()
    {
        const QList<Account> accounts = {make("Acme", "A"), make("Bank", "B"), make("Cloud", "C")};
        // The older layout is a bare array of accounts, without an enclosing object that names a
        // format.
        QJsonArray array;
        for (const Account& account : accounts)
            array.append(account.toJson());
        QVERIFY(SecretTool::store(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        // The reverse of the stored order, so that the two can be told apart below: the list shows
        // C, B, A while the rewritten vault must still hold A, B, C.
        OrderStore::save({accounts[2].id, accounts[1].id, accounts[0].id});

        Fixture f;
        QVERIFY(f.unlock());
        QCOMPARE(labels(f.state.accounts()), (QStringList{"C", "B", "A"}));
        // The rewrite goes on after the unlock has finished, so its result is polled for.
        // needsReown turns false once the stored document is in the current layout.
        QTRY_VERIFY(!Vault::load(nullptr).needsReown);
        QCOMPARE(stored(), accounts);
    }

    void changeRightAfterUnlockOutlivesTheRewrite()
    {
        const QList<Account> accounts = {make("Acme", "A"), make("Bank", "B")};
        QJsonArray array;
        for (const Account& account : accounts)
            array.append(account.toJson());
        QVERIFY(SecretTool::store(QJsonDocument(array).toJson(QJsonDocument::Compact)));

        Fixture f;
        QVERIFY(f.unlock());
        // Comes straight after the unlock, when the rewrite of the older layout may still be under
        // way. If that write, which holds just A and B, landed last, D would be lost.
        QCOMPARE(f.state.add({make("Dock", "D")}), 1);
        QVERIFY(f.settle());
        QCOMPARE(labels(stored()), (QStringList{"A", "B", "D"}));
        QVERIFY(!Vault::load(nullptr).needsReown);
    }

    void addDropsDuplicates()
    {
        storeABC();
        Fixture f;
        QVERIFY(f.unlock());
        const Account a = f.state.accounts().first();

        // make gives it a new id, so the match has to come from issuer, label and secret. The 8
        // digits show that other fields don't make it a new account.
        Account sameKey = make(a.issuer, a.label);
        sameKey.secret = a.secret;
        sameKey.digits = 8;
        QCOMPARE(f.state.add({sameKey}), 0);

        Account otherCase = sameKey;
        otherCase.id = QUuid::createUuid();
        otherCase.label = a.label.toLower();
        const Account fresh = make("Dock", "D");
        Account freshAgain = fresh;
        freshAgain.id = QUuid::createUuid();
        // Two of three are taken: freshAgain repeats fresh within the same call, while "a" differs
        // from "A" in case and counts as another account.
        QCOMPARE(f.state.add({fresh, freshAgain, otherCase}), 2);
        QCOMPARE(labels(f.state.accounts()), (QStringList{"A", "B", "C", "D", "a"}));
        QCOMPARE(OrderStore::load(), ids(f.state.accounts()));
        QVERIFY(f.settle());
        QCOMPARE(f.state.add({}), 0);
    }

    // The view scrolls to the first account an import brought, wherever the list shows it.
    void addSaysWhereTheFirstNewOneIs()
    {
        storeABC();
        Fixture f;
        QVERIFY(f.unlock());
        QSignalSpy added(&f.state, &AppState::accountsAdded);
        QCOMPARE(f.state.add({f.state.accounts().first()}), 0);
        QCOMPARE(added.size(), 0);
        QCOMPARE(f.state.add({make("Dock", "D"), make("Echo", "E")}), 2);
        QCOMPARE(added.size(), 1);
        // Three accounts were there, so D lands in row 3, counted from zero. The import of two
        // raises one signal, for the first of them.
        QCOMPARE(added.at(0).at(0).toInt(), 3);
        // Under a search that shows it, the row counts within what is shown.
        f.state.setSearchQuery(QStringLiteral("F"));
        QCOMPARE(f.state.add({make("Foxtrot", "F")}), 1);
        // No other issuer or label here contains an f, so the new account is row 0 of the search
        // result, although it is row 5 of the full list.
        QCOMPARE(added.at(1).at(0).toInt(), 0);
        QCOMPARE(f.state.filteredAccounts().at(0).label, QStringLiteral("F"));
    }

    void failedWriteReverts()
    {
        storeABC();
        Fixture f;
        QVERIFY(f.unlock());
        const QList<Account> before = f.state.accounts();

        // Locked after the unlock, so the state holds its accounts and the next write is the first
        // thing to fail.
        QVERIFY(KeyringControl::lockDefaultCollection());
        QCOMPARE(f.state.add({make("Dock", "D")}), 1);
        // The account shows at once, before the write has had its answer. That is why a failed
        // write has something to take back.
        QCOMPARE(f.state.accounts().size(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(f.state.errorMessage(), AppState::refusedWriteMessage, 10000);
        QCOMPARE(f.state.accounts(), before);
        // Adding also saved a new display order, so the order has to be reverted along with the
        // list, or it would go on naming the lost account.
        QCOMPARE(OrderStore::load(), ids(before));
        // The vault can't be read while the collection is locked, so it is opened before
        // comparing.
        QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword));
        QCOMPARE(stored(), before);
    }

    void failedWriteKeepsTheArrangement_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("afterRevert");
        // Stored A, B, C; shown C, A, B; then the user drags A to the end: C, B, A.
        QTest::newRow("add") << "add" << QStringList{"C", "B", "A"};
        // B must return between C and A, where it stood, and not at the end of the list.
        QTest::newRow("delete in the middle") << "delete B" << QStringList{"C", "B", "A"};
        // With D added the list is C, B, A, D. Dragging C to the end gives B, A, D, C, and taking
        // D out again leaves B, A, C: the drag survives though the add doesn't.
        QTest::newRow("drag while the write is on its way") << "add, then drag C to the end" << QStringList{"B", "A", "C"};
    }
    void failedWriteKeepsTheArrangement()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, afterRevert);
        const QList<Account> accounts = storeABC();
        OrderStore::save({accounts[2].id, accounts[0].id, accounts[1].id});
        Fixture f;
        QVERIFY(f.unlock());
        QCOMPARE(labels(f.state.accounts()), (QStringList{"C", "A", "B"}));
        // moveRow names the row the account ends up in, so 1 to 2 takes A past B. move() counts
        // gaps before the move instead, where destination 2 would leave A in place.
        f.state.moveRow(1, 2);
        QCOMPARE(labels(f.state.accounts()), (QStringList{"C", "B", "A"}));

        QVERIFY(KeyringControl::lockDefaultCollection());
        if (change.startsWith(QStringLiteral("add")))
            QCOMPARE(f.state.add({make("Dock", "D")}), 1);
        else
            f.state.deleteAccount(accounts[1]);
        // Done before the test waits for the error, so the list is rearranged between the change
        // and its revert. Restoring a copy made at the time of the change would undo this drag as
        // well.
        if (change.endsWith(QStringLiteral("drag C to the end")))
            f.state.moveRow(0, 3);
        QTRY_COMPARE_WITH_TIMEOUT(f.state.errorMessage(), AppState::refusedWriteMessage, 10000);
        QCOMPARE(labels(f.state.accounts()), afterRevert);
        QCOMPARE(OrderStore::load(), ids(f.state.accounts()));
        QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword));
        // The vault still has A, B, C: the arrangement lives in the order store, and the refused
        // write left nothing behind.
        QCOMPARE(stored(), accounts);
    }

    void newerVaultIsReadOnly()
    {
        const QList<Account> accounts = {make("Acme", "A"), make("Bank", "B", OtpType::hotp, 4)};
        QJsonArray array;
        for (const Account& account : accounts) {
            QJsonObject object = account.toJson();
            // Extra members on the accounts and the document are what a rewrite from the state's
            // own list would be likely to drop. The byte comparison at the end would show it.
            object.insert(QStringLiteral("icon"), QStringLiteral("bank.png"));
            array.append(object);
        }
        const QJsonObject document{{QStringLiteral("format"), 4}, {QStringLiteral("accounts"), array},
                                   {QStringLiteral("folders"), QJsonArray{QStringLiteral("work")}}};
        const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Compact);
        QVERIFY(SecretTool::store(bytes));

        Fixture f;
        QVERIFY(f.unlock());
        QCOMPARE(f.state.accounts(), accounts);
        QVERIFY(f.state.readOnly());
        QCOMPARE(f.state.add({make("Dock", "D")}), 0);
        f.state.requestDelete(accounts[0].id);
        // Refused at the request already, so the user isn't asked to confirm a deletion that
        // couldn't be carried out.
        QVERIFY(!f.state.deleteCandidate());
        QCOMPARE(f.state.errorMessage(), AppState::readOnlyMessage);
        // Cleared so that the next check proves that advance sets the message itself and doesn't
        // just find the one from the delete.
        f.state.clearErrorMessage();
        f.state.advance(accounts[1].id);
        QCOMPARE(f.state.errorMessage(), AppState::readOnlyMessage);
        QCOMPARE(f.state.accounts(), accounts);
        f.state.moveRow(0, 1);  // the display order is ours alone and may still change
        QCOMPARE(labels(f.state.accounts()), (QStringList{"B", "A"}));
        // Nothing signals that a write did not happen. The pause gives a mistaken one time to
        // start, and waitForDone then lets it finish before the bytes are compared.
        QTest::qWait(100);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(SecretTool::lookup() == bytes);
    }

    void rapidChangesEndWithTheLatestList()
    {
        Fixture f;
        QVERIFY(f.unlock());
        // Ten changes without waiting in between, so writes pile up behind each other. An earlier
        // list that landed last would show below as missing accounts or as a "3" that came back.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(f.state.add({make("Bulk", QString::number(i))}), 1);
        f.state.requestDelete(f.state.accounts()[3].id);
        // Deleting takes two steps: the request sets the candidate and the confirmation removes it
        // and clears the candidate.
        f.state.confirmDelete();
        QVERIFY(!f.state.deleteCandidate());
        QCOMPARE(f.state.accounts().size(), 9);
        QVERIFY(f.settle());
        QCOMPARE(labels(stored()), (QStringList{"0", "1", "2", "4", "5", "6", "7", "8", "9"}));
        QVERIFY(!f.state.error());
    }

    void moveReordersOnlyWithoutSearch()
    {
        const QList<Account> accounts = storeABC();
        Fixture f;
        QVERIFY(f.unlock());

        f.state.setSearchQuery(QStringLiteral("a"));
        // The search shows Acme and Bank, so row numbers refer to a shortened list. The move is
        // ignored, and no order is saved either.
        f.state.move({0}, 2);
        QCOMPARE(labels(f.state.accounts()), (QStringList{"A", "B", "C"}));
        QVERIFY(OrderStore::load().isEmpty());

        f.state.setSearchQuery(QString());
        f.state.move({0}, 2);
        // Destination 2 is the gap between B and C in the list before the move, so A ends up in
        // row 1.
        QCOMPARE(labels(f.state.accounts()), (QStringList{"B", "A", "C"}));
        QCOMPARE(OrderStore::load(), ids(f.state.accounts()));
        f.state.moveRow(2, 0);
        QCOMPARE(labels(f.state.accounts()), (QStringList{"C", "B", "A"}));
        // Reordering is the display order only: the vault keeps its order.
        QTest::qWait(50);
        QCOMPARE(stored(), accounts);
    }

    void advanceCopiesTheBareCode()
    {
        const Account counterBased = make("Bank", "token", OtpType::hotp, 4);
        // The largest counter has no successor, so advancing this account must do nothing at all.
        Account atLimit = make("Bank", "limit", OtpType::hotp, std::numeric_limits<qint64>::max());
        Vault::save({counterBased, atLimit}, nullptr);
        Fixture f;
        QVERIFY(f.unlock());

        f.state.advance(counterBased.id);
        QCOMPARE(f.state.accounts().first().counter, 5);
        // Computed from the raw key for counter 5, so the code copied has to be that of the new
        // counter and not of 4, the one before the step.
        const QString expected = TOTP::hotp(*Base32::decode(counterBased.secret), 5, 6, OtpAlgorithm::sha1);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // Codes on display have a seventh character to group the digits, as
        // modelFollowsEveryChange shows; a pasted code must not.
        QVERIFY(!expected.contains(u' '));
        QVERIFY(f.settle());
        QCOMPARE(stored().first().counter, 5);

        f.state.advance(atLimit.id);  // cannot go further
        QCOMPARE(f.state.accounts().last().counter, std::numeric_limits<qint64>::max());
        // The clipboard still has the earlier code, so a refused step doesn't replace what the
        // user copied.
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << QString() << QStringList{"alice", "bob", "José"};
        QTest::newRow("upper case matches mixed case") << QStringLiteral("GITHUB") << QStringList{"alice"};
        QTest::newRow("single space matches all") << QStringLiteral(" ") << QStringList{"alice", "bob", "José"};
        // No label or issuer contains a space, so " bob" can match just where the two are searched
        // as one text, as in "Bank bob". The next row tests the same joint from its other side,
        // with "GitHub alice".
        QTest::newRow("spaces count") << QStringLiteral(" bob") << QStringList{"bob"};
        QTest::newRow("trailing space") << QStringLiteral("github ") << QStringList{"alice"};
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList();
        // The query spells é as e plus a combining accent, while the label has it as one
        // character. They have to compare equal, yet a plain "jose" must not find the account, as
        // the next row checks.
        QTest::newRow("combining accent matches precomposed") << QStringLiteral("jose\u0301") << QStringList{"José"};
        QTest::newRow("no accent folding") << QStringLiteral("jose") << QStringList();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        Vault::save({make("GitHub", "alice"), make("Bank", "bob"), make("Café", "José")}, nullptr);
        Fixture f;
        QVERIFY(f.unlock());
        f.state.setSearchQuery(query);
        QCOMPARE(labels(f.state.filteredAccounts()), shown);
        QCOMPARE(f.state.model()->rowCount(), shown.size());
    }

    void importAndLock()
    {
        Fixture f;
        ImportLauncher launcher(&f.state);
        launcher.open(ImportTab::link);
        f.state.setImporting(true);
        // While locked, neither the launcher nor the state itself can start an import, so no
        // session exists that could gather accounts for a closed vault.
        QVERIFY(!f.state.isImporting());
        QVERIFY(!launcher.session());

        storeABC();
        QVERIFY(f.unlock());
        f.state.setImporting(true);
        QVERIFY(launcher.session());
        // Starting an import through the state opens on the scan tab. Calling open() with a tab
        // while one is under way switches to that tab.
        QCOMPARE(launcher.session()->tab(), ImportTab::scan);
        f.state.setSearchQuery(QStringLiteral("b"));
        launcher.open(ImportTab::link);
        QVERIFY(f.state.isImporting());
        QCOMPARE(launcher.session()->tab(), ImportTab::link);
        // A QPointer turns null when its object is deleted, so it can tell whether the session was
        // really destroyed and not just let go by the launcher.
        QPointer<ImportSession> shown = launcher.session();
        f.state.setErrorMessage(QStringLiteral("钥匙串错误 (-2070)"));

        f.state.lock();
        QVERIFY(f.state.locked());
        QVERIFY(f.state.accounts().isEmpty());
        QCOMPARE(f.state.model()->rowCount(), 0);
        QVERIFY(!f.state.isImporting());
        // The sheet's session goes with it, and whatever it had read.
        QVERIFY(!launcher.session());
        // Polled, because the object may be deleted a little later than the launcher drops it.
        QTRY_VERIFY(!shown);
        // An alert that was up goes with the lock.
        QVERIFY(f.state.error() == std::nullopt);
        // Changes while locked are refused; nothing reaches the vault.
        QCOMPARE(f.state.add({make("Late", "L")}), 0);
        QCOMPARE(stored().size(), 3);

        QVERIFY(f.unlock());
        // The search text outlasts the lock, unlike the accounts, the import and the alert.
        // accounts() still has all three, since the search narrows just what is shown.
        QCOMPARE(f.state.searchQuery(), QStringLiteral("b"));
        QCOMPARE(f.state.accounts().size(), 3);
    }

    void modelFollowsEveryChange()
    {
        storeABC();
        Fixture f;
        // Attached before the unlock so that it sees the first rows arrive as well. It checks the
        // model's signals against its contents at each change and reports an inconsistency as a
        // test failure.
        QAbstractItemModelTester tester(f.state.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f.unlock());
        // A persistent index follows its row through inserts, removals and moves but becomes
        // invalid on a model reset. It therefore fails the test if the model takes the easy way
        // and reloads everything.
        QPersistentModelIndex second = f.state.model()->index(1);
        f.state.add({make("Dock", "D"), make("Echo", "E")});
        f.state.setSearchQuery(QStringLiteral("a"));  // Acme, Bank
        // B is still shown under this search, so its row isn't removed and the persistent index
        // can live on.
        QCOMPARE(f.state.model()->rowCount(), 2);
        f.state.setSearchQuery(QString());
        QCOMPARE(f.state.model()->rowCount(), 5);
        f.state.moveRow(4, 0);
        QCOMPARE(f.state.model()->data(f.state.model()->index(0), AccountListModel::LabelRole).toString(), QStringLiteral("E"));
        // The row of B survived all of it as the same row.
        QVERIFY(second.isValid());
        QCOMPARE(second.data(AccountListModel::LabelRole).toString(), QStringLiteral("B"));
        // Six digits and one separating character.
        QCOMPARE(f.state.model()->data(f.state.model()->index(0), AccountListModel::FormattedCodeRole).toString().size(), 7);
        QTRY_COMPARE(stored().size(), 5);
    }
};

// Creates the application object before the tests run; the clipboard, the timers and the waiting
// checks depend on it and its event loop.
QTEST_MAIN(TestAppState)
#include "tst_appstate.moc"
