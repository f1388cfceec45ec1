// The accounts as the desktop's searches see them, on the real keyring and PAM: nothing while
// locked, the window's search while unlocked, and a still clock while there is no window.
#include "../support/AppFixture.h"

#include <state/CodeLookup.h>

#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>

#include <QSignalSpy>
#include <QThreadPool>

using namespace KeldrinCore;

namespace {

// All accounts share one key, digit count and period, so the tests tell them apart by title and id
// rather than by code. Each call draws a new random id.
Account make(const QString& issuer, const QString& label, OtpType type = OtpType::totp)
{
    return Account(QUuid::createUuid(), issuer, label, QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"),
                   OtpAlgorithm::sha1, 6, 30, type, 0, Date{700000000});
}

}  // namespace

class TestCodeLookup : public QObject {
    Q_OBJECT

    QList<Account> m_stored;

private slots:
    void init()
    {
        // Work an earlier test left on the global pool ends here, so none of it runs alongside the
        // clearing and saving below.
        QThreadPool::globalInstance()->waitForDone();
        m_stored = {make(QStringLiteral("GitHub"), QStringLiteral("alice")), make(QStringLiteral("GitLab"), QStringLiteral("bob")),
                    make(QStringLiteral("Acme"), QStringLiteral("counter"), OtpType::hotp)};
        Vault::deleteAll();
        // An empty saved order leaves the accounts in the order of m_stored, which the title lists
        // below expect.
        OrderStore::save({});
        Vault::save(m_stored, nullptr);
    }

    void lockedGivesNothingAndChangesNothing()
    {
        Fixture f;
        QStringList shown;
        CodeLookup lookup(f.state, [&shown](const QString& token) { shown << token; });
        QVERIFY(lookup.locked());
        QVERIFY(lookup.find({}).isEmpty());
        // The id is one that was really stored, so the refusal comes from the lock and not from an
        // unknown id.
        QVERIFY(!lookup.copy(m_stored.constFirst().id.toString(QUuid::WithoutBraces)));
        // The window comes up on its lock screen; the search stays as it was.
        lookup.show({QStringLiteral("git")}, QStringLiteral("_TIME42"));
        QCOMPARE(shown, QStringList{"_TIME42"});
        QCOMPARE(f.state.searchQuery(), QString());
    }

    void unlockedFindsEachTermAndFillsTheSearch()
    {
        Fixture f;
        QStringList shown;
        CodeLookup lookup(f.state, [&shown](const QString& token) { shown << token; });
        QVERIFY(f.unlock());
        // Each call searches afresh and keeps the titles in result order, so one comparison checks
        // both which accounts match and how they are sorted.
        const auto titles = [&lookup](const QStringList& terms) {
            QStringList out;
            for (const Platform::CodeMatch& match : lookup.find(terms))
                out << match.title;
            return out;
        };
        QCOMPARE(titles({}), (QStringList{"GitHub · alice", "GitLab · bob", "Acme · counter"}));
        QCOMPARE(titles({QStringLiteral("GIT")}), (QStringList{"GitHub · alice", "GitLab · bob"}));
        // An account must match all terms: "git" keeps GitHub and GitLab, then "bob" leaves GitLab
        // alone.
        QCOMPARE(titles({QStringLiteral("git"), QStringLiteral("bob")}), QStringList{"GitLab · bob"});
        QCOMPARE(titles({QStringLiteral("git"), QStringLiteral("carol")}), QStringList{});
        // The window's own search is not narrowed by what the desktop searched for.
        QCOMPARE(f.state.filteredAccounts().size(), 3);

        const Platform::CodeMatch counter = lookup.find({QStringLiteral("counter")}).constFirst();
        QCOMPARE(counter.code.size(), 6);
        // Six digits are shown as two groups of three, so 123456 would read "123 456". A
        // counter-based code has no seconds after it, unlike the time-based one checked next.
        QCOMPARE(counter.description, counter.code.left(3) + u' ' + counter.code.mid(3));
        QVERIFY(lookup.find({QStringLiteral("alice")}).constFirst().description.endsWith(QStringLiteral(" 秒")));
        QVERIFY(!lookup.copy(QStringLiteral("no-such-id")));

        lookup.show({QStringLiteral("git"), QStringLiteral("bob")}, QString());
        QCOMPARE(f.state.searchQuery(), QStringLiteral("git bob"));
        QCOMPARE(shown.size(), 1);
        // Without terms the window is still asked for, but the search keeps the text the previous
        // call put there.
        lookup.show({}, QString());
        QCOMPARE(f.state.searchQuery(), QStringLiteral("git bob"));

        f.state.lock();
        QVERIFY(lookup.find({}).isEmpty());
    }

    void stoppedClockWakesNothingAndReadsTheTimeOnStart()
    {
        Fixture f;
        QSignalSpy ticks(&f.state, &AppState::nowChanged);
        // One tick must arrive first: it proves the clock was running, so the silence after
        // stopping it means something.
        QVERIFY(ticks.wait(1000));
        f.state.setClockRunning(false);
        QVERIFY(!f.state.clockRunning());
        ticks.clear();
        QTest::qWait(100);  // twenty ticks of the fixture's clock
        QCOMPARE(ticks.size(), 0);
        const double before = f.state.nowUnixTime();
        f.state.setClockRunning(true);
        // No event loop runs between the start and this check, so the one tick is emitted inside
        // setClockRunning itself. The time has then already moved past the pause.
        QCOMPARE(ticks.size(), 1);
        QVERIFY(f.state.nowUnixTime() > before);
        QVERIFY(ticks.wait(1000));
    }
};

QTEST_MAIN(TestCodeLookup)
#include "tst_codelookup.moc"
