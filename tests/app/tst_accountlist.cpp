/*
 * Exercises AccountList as a plain value, with no vault, window or event loop involved. The
 * `_data` slots fill tables of inputs and expected results, and the slot of the same base name
 * builds a fresh list per row, performs one operation and compares the outcome. Accounts get
 * random ids but secrets derived from their names, so a table and its test can build matching
 * accounts independently of each other. Orders are written as labels and turned into ids just
 * before the call, which keeps the tables readable.
 */
#include <state/AccountList.h>

#include <KeldrinCore/Base32.h>

#include <QTest>

#include <limits>

using namespace KeldrinCore;

namespace {

// An account named by its label; its secret follows issuer and label unless given.
Account make(const QString& label, const QString& issuer = "Acme", const QString& secret = QString(), qint64 counter = 0)
{
    // The id is new on every call while the secret repeats for the same issuer and label. Two
    // calls of make("A") therefore give accounts that a duplicate rule must match by content,
    // since their ids differ.
    return Account(QUuid::createUuid(), issuer, label,
                   secret.isEmpty() ? Base32::encode(issuer.toUtf8() + label.toUtf8()) : secret, OtpAlgorithm::sha1, 6,
                   30, OtpType::hotp, counter, Date{700000000.5});
}

// All of them belong to Acme and differ in label, and so in secret and id too. Pass distinct
// labels: idsNamed finds accounts by label and stops at the first match.
QList<Account> makeAll(const QStringList& labels)
{
    QList<Account> accounts;
    for (const QString& label : labels)
        accounts << make(label);
    return accounts;
}

// Reduces a list to its order. Two accounts with the same label look alike here, so a test that
// must tell them apart has to compare the accounts themselves.
QStringList labels(const QList<Account>& accounts)
{
    QStringList out;
    for (const Account& account : accounts)
        out << account.label;
    return out;
}

// The ids of `names` among `accounts`; a name no account has stands for an id never seen.
QList<QUuid> idsNamed(const QList<Account>& accounts, const QStringList& names)
{
    QList<QUuid> ids;
    for (const QString& name : names) {
        const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.label == name; });
        // An unmatched name gets a new random id at each occurrence, so "X" written twice stands
        // for two different unknown ids, while a held name written twice gives the same id twice.
        ids << (it == accounts.end() ? QUuid::createUuid() : it->id);
    }
    return ids;
}

}  // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of the table its `_data`
// partner fills. QFETCH looks a column up by name and checks its type, so a column and its QFETCH
// have to be changed together.
class TestAccountList : public QObject {
    Q_OBJECT

private slots:
    void add_data()
    {
        QTest::addColumn<QList<Account>>("incoming");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("after");
        // Held: A and B of Acme.
        const Account a = make("A");
        // Built by a second call, so it has another id than `a`, but the same issuer, label and
        // secret. Digits and period are changed to show that they play no part in the duplicate
        // rule.
        Account sameKeyOtherFields = make("A");
        sameKeyOtherFields.digits = 8;
        sameKeyOtherFields.period = 60;
        Account otherSecret = make("A", "Acme", "JBFHX9CSUMMI2IFV");
        Account otherIssuer = make("A", "Bank");
        // The secret is passed in because make would derive another one from "a". With a different
        // secret the account would be new for that reason, and the row would say nothing about
        // case.
        Account otherCase = make("a", "Acme", a.secret);
        const Account c = make("C");
        Account cAgain = c;
        // With its own id, cAgain repeats C by content alone. The row that adds c, cAgain and c
        // therefore covers a repeat under a new id and under the same one, and expects one
        // addition.
        cAgain.id = QUuid::createUuid();
        QTest::newRow("nothing") << QList<Account>{} << 0 << QStringList{"A", "B"};
        QTest::newRow("new ones append in order") << QList<Account>{c, make("D")} << 2 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("same issuer, label and secret is a duplicate") << QList<Account>{sameKeyOtherFields} << 0
                                                                      << QStringList{"A", "B"};
        QTest::newRow("another secret is new") << QList<Account>{otherSecret} << 1 << QStringList{"A", "B", "A"};
        QTest::newRow("another issuer is new") << QList<Account>{otherIssuer} << 1 << QStringList{"A", "B", "A"};
        QTest::newRow("labels differing in case are new") << QList<Account>{otherCase} << 1 << QStringList{"A", "B", "a"};
        QTest::newRow("a repeat within one import counts once") << QList<Account>{c, cAgain, c} << 1
                                                                << QStringList{"A", "B", "C"};
    }
    void add()
    {
        QFETCH(QList<Account>, incoming);
        QFETCH(int, added);
        QFETCH(QStringList, after);
        const QList<Account> held = {make("A"), make("B")};
        AccountList list(held);
        QCOMPARE(list.add(incoming), added);
        QCOMPARE(labels(list.accounts()), after);
        // Labels can't show which "A" is which when an import brings a second one, so the first
        // two accounts are compared as whole values: adding must leave what was held untouched and
        // in front.
        QCOMPARE(list.accounts().mid(0, 2), held);
    }

    // Whether an import would bring an account in again: add's rule, or the same key giving the
    // same codes under another name.
    void holds_data()
    {
        QTest::addColumn<Account>("candidate");
        QTest::addColumn<bool>("held");
        // Held: a counter account "A" of Acme and a time-based "T" of Acme.
        const Account a = make("A");
        // Copies the held "A", gives the copy a new id so that no match can come from the id, and
        // applies the one difference the row is about. Rows about the key rule also change the
        // label, as add's rule would otherwise match first.
        auto changed = [&a](auto&& change) {
            Account copy = a;
            copy.id = QUuid::createUuid();
            change(copy);
            return copy;
        };
        QTest::newRow("same issuer, label and secret") << changed([](Account& c) { c.digits = 8; }) << true;
        QTest::newRow("same key under another name")
            << changed([](Account& c) { c.issuer = "Acme Corp"; c.label = "alice"; }) << true;
        // "AcmeA" is 5 bytes, or 40 bits, which Base32 writes as 8 characters without padding. The
        // appended "====" changes the text but not the decoded key, so comparing the secrets as
        // strings would give the wrong answer.
        QTest::newRow("padding is no other key") << changed([](Account& c) { c.label = "x"; c.secret += "===="; }) << true;
        QTest::newRow("MD5 computes as SHA-1") << changed([](Account& c) { c.label = "x"; c.algorithm = OtpAlgorithm::md5; })
                                               << true;
        QTest::newRow("a counter's period is no parameter")
            << changed([](Account& c) { c.label = "x"; c.period = 60; c.counter = 9; }) << true;
        QTest::newRow("other digits give other codes") << changed([](Account& c) { c.label = "x"; c.digits = 8; })
                                                       << false;
        QTest::newRow("other algorithm") << changed([](Account& c) { c.label = "x"; c.algorithm = OtpAlgorithm::sha256; })
                                         << false;
        QTest::newRow("time-based is another kind") << changed([](Account& c) { c.label = "x"; c.type = OtpType::totp; })
                                                    << false;
        // Issuer and label still match here. A shared name isn't enough under either rule once the
        // key differs.
        QTest::newRow("another key") << changed([](Account& c) { c.secret = "JBFHX9CSUMMI2IFV"; }) << false;
        Account t = make("T");
        t.type = OtpType::totp;
        Account otherPeriod = t;
        // Without the new label, add's rule of issuer, label and secret would already report the
        // account as held and the period would not be tested.
        otherPeriod.label = "x";
        otherPeriod.period = 60;
        QTest::newRow("a time-based account's period counts") << otherPeriod << false;
        // Held too: a Steam account "S" of Acme, whose codes follow from its key alone.
        Account s = make("S");
        s.type = OtpType::steam;
        s.digits = 5;
        Account steamElsewhere = s;
        steamElsewhere.issuer = "Steam";
        steamElsewhere.label = "gamer";
        // The held Steam account has 5 digits and a period of 30. Setting 6 and 60 here shows that
        // neither counts for this type.
        steamElsewhere.digits = 6;
        steamElsewhere.period = 60;
        QTest::newRow("Steam's key under another name") << steamElsewhere << true;
        Account sameKeyTimeBased = steamElsewhere;
        sameKeyTimeBased.type = OtpType::totp;
        // Digits and period go back to the values of the held "S", so the type is the one code
        // parameter left that differs.
        sameKeyTimeBased.digits = 5;
        sameKeyTimeBased.period = 30;
        QTest::newRow("a time-based account is no Steam account") << sameKeyTimeBased << false;
    }
    void holds()
    {
        QFETCH(Account, candidate);
        QFETCH(bool, held);
        Account t = make("T");
        t.type = OtpType::totp;
        Account s = make("S");
        s.type = OtpType::steam;
        s.digits = 5;
        // These must stay the same as the accounts described in holds_data. They are separate
        // objects with other ids, and match the candidates because make derives equal secrets from
        // equal names.
        const AccountList list({make("A"), t, s});
        QCOMPARE(list.holds(candidate), held);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first") << "A" << true << QStringList{"B", "C"};
        QTest::newRow("middle") << "B" << true << QStringList{"A", "C"};
        QTest::newRow("last") << "C" << true << QStringList{"A", "B"};
        QTest::newRow("unknown id") << "X" << false << QStringList{"A", "B", "C"};
    }
    void remove()
    {
        QFETCH(QString, target);
        QFETCH(bool, removed);
        QFETCH(QStringList, after);
        const QList<Account> held = makeAll({"A", "B", "C"});
        AccountList list(held);
        QCOMPARE(list.remove(idsNamed(held, {target}).first()), removed);
        QCOMPARE(labels(list.accounts()), after);
    }

    void advance_data()
    {
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<bool>("advances");
        QTest::newRow("zero") << qint64(0) << true;
        QTest::newRow("some") << qint64(41) << true;
        // The last counter that can still move: it goes from the maximum minus one to the maximum.
        // From the maximum itself, adding one would overflow a signed integer, so that row expects
        // a refusal.
        QTest::newRow("one below the largest") << std::numeric_limits<qint64>::max() - 1 << true;
        QTest::newRow("the largest stays") << std::numeric_limits<qint64>::max() << false;
    }
    void advance()
    {
        QFETCH(qint64, counter);
        QFETCH(bool, advances);
        // The account under test sits in the middle, so the comparison at the end also catches a
        // change to a neighbour.
        const QList<Account> held = {make("A"), make("B", "Acme", QString(), counter), make("C")};
        AccountList list(held);
        const std::optional<Account> advanced = list.advance(held[1].id);
        QCOMPARE(advanced.has_value(), advances);
        // On refusal `expected` stays equal to `held`, so the final comparison covers both
        // outcomes: one counter raised by exactly one, or no change at all.
        QList<Account> expected = held;
        if (advances) {
            expected[1].counter = counter + 1;
            QCOMPARE(*advanced, expected[1]);
        }
        QCOMPARE(list.accounts(), expected);
    }
    void advanceUnknownIdChangesNothing()
    {
        const QList<Account> held = makeAll({"A", "B"});
        AccountList list(held);
        QVERIFY(!list.advance(QUuid::createUuid()));
        QCOMPARE(list.accounts(), held);
    }

    void move_data()
    {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("after");
        // Held: A, B, C, D. The destination counts rows before the move.
        QTest::newRow("first to the end") << QList<int>{0} << 4 << true << QStringList{"B", "C", "D", "A"};
        QTest::newRow("last to the top") << QList<int>{3} << 0 << true << QStringList{"D", "A", "B", "C"};
        QTest::newRow("down one") << QList<int>{1} << 3 << true << QStringList{"A", "C", "B", "D"};
        // True means that the request was valid, not that the order changed. Destinations 1 and 2
        // both leave B where it is, because they name the gaps just above and just below it.
        QTest::newRow("onto itself") << QList<int>{1} << 1 << true << QStringList{"A", "B", "C", "D"};
        QTest::newRow("just below itself") << QList<int>{1} << 2 << true << QStringList{"A", "B", "C", "D"};
        // A and D leave, B and C remain. Of the two rows above destination 2, A is one of those
        // moved, so the pair goes in after B alone: B, A, D, C. The offsets are given as 3, 0, yet
        // A stays ahead of D.
        QTest::newRow("two apart, keep their order") << QList<int>{3, 0} << 2 << true << QStringList{"B", "A", "D", "C"};
        QTest::newRow("repeated offset") << QList<int>{2, 2} << 0 << true << QStringList{"C", "A", "B", "D"};
        QTest::newRow("no rows") << QList<int>{} << 0 << false << QStringList{"A", "B", "C", "D"};
        QTest::newRow("row past the end") << QList<int>{4} << 0 << false << QStringList{"A", "B", "C", "D"};
        QTest::newRow("negative row") << QList<int>{-1} << 0 << false << QStringList{"A", "B", "C", "D"};
        // With four rows, offsets run from 0 to 3 but destinations from 0 to 4, since 4 is the gap
        // after the last row. A request out of range is refused whole and leaves the list as it
        // was.
        QTest::newRow("destination past the end") << QList<int>{0} << 5 << false << QStringList{"A", "B", "C", "D"};
        QTest::newRow("negative destination") << QList<int>{0} << -1 << false << QStringList{"A", "B", "C", "D"};
    }
    void move()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(int, destination);
        QFETCH(bool, moved);
        QFETCH(QStringList, after);
        AccountList list(makeAll({"A", "B", "C", "D"}));
        QCOMPARE(list.move(offsets, destination), moved);
        QCOMPARE(labels(list.accounts()), after);
    }

    void applyOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("shown");
        // Held A, B, C; X and Y are ids no account has.
        QTest::newRow("no stored order") << QStringList() << QStringList{"A", "B", "C"};
        QTest::newRow("full order") << QStringList{"C", "A", "B"} << QStringList{"C", "A", "B"};
        QTest::newRow("unnamed ones go last, in their order") << QStringList{"C"} << QStringList{"C", "A", "B"};
        // The second mention of A overrides the first, leaving B, A. C isn't named and follows
        // them.
        QTest::newRow("A, B, A: last place wins") << QStringList{"A", "B", "A"} << QStringList{"B", "A", "C"};
        QTest::newRow("unknown ids only") << QStringList{"X", "Y"} << QStringList{"A", "B", "C"};
        QTest::newRow("unknown ids between") << QStringList{"C", "X", "A"} << QStringList{"C", "A", "B"};
    }
    void applyOrder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, shown);
        const QList<Account> held = makeAll({"A", "B", "C"});
        QCOMPARE(labels(AccountList::applyOrder(held, idsNamed(held, order))), shown);
    }

    void arrangedLike_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("arranged");
        // Stored A, B, C, D; the order is what the list shows now.
        QTest::newRow("same order") << QStringList{"A", "B", "C", "D"} << QStringList{"A", "B", "C", "D"};
        QTest::newRow("reversed") << QStringList{"D", "C", "B", "A"} << QStringList{"D", "C", "B", "A"};
        // B isn't in the order, so it holds on to slot 1 of the stored list. D, C and A fill the
        // remaining slots 0, 2 and 3 in turn, which gives D, B, C, A. This differs from
        // applyOrder, which sends unnamed accounts to the end.
        QTest::newRow("B deleted since keeps its place") << QStringList{"D", "C", "A"} << QStringList{"D", "B", "C", "A"};
        QTest::newRow("an added account is left out") << QStringList{"X", "B", "A", "C", "D"}
                                                      << QStringList{"B", "A", "C", "D"};
        QTest::newRow("empty order changes nothing") << QStringList() << QStringList{"A", "B", "C", "D"};
    }
    void arrangedLike()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, arranged);
        const QList<Account> stored = makeAll({"A", "B", "C", "D"});
        QCOMPARE(labels(AccountList::arrangedLike(stored, idsNamed(stored, order))), arranged);
    }
};

// Runs the tests without an application object, so a test that needs an event loop or the
// clipboard can't be added here without changing this macro.
QTEST_APPLESS_MAIN(TestAccountList)
#include "tst_accountlist.moc"
