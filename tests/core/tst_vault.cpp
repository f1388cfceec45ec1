/*
 * Exercises Vault against a running keyring and checks every outcome from outside, through
 * secret-tool style lookups and direct keyring access, so that a matching mistake in Vault's
 * reader and writer cannot hide itself. The helpers build accounts and the exact JSON bytes
 * expected in the store. The tests then load, save, merge, rewrite or delete and compare both the
 * returned values and the stored bytes. The keyring is the state the tests share: init() empties
 * it before each test function and data row, and cleanup() unlocks it afterwards. The case with no
 * keyring runs in a separate probe process, so this process stays on its own bus.
 */
#include "../support/KeyringControl.h"
#include "../support/MergeCases.h"
#include "../support/SecretTool.h"

#include <KeldrinCore/Vault.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace KeldrinCore;

namespace {

const QString appId = QStringLiteral(KELDRIN_APP_ID);

// Builds a distinct account from n. For n = 1 the secret ends in B, the type is hotp, the 64-bit
// number is 1099511627776 (1 << 40) and the date is 700000001.25. That number does not fit in 32
// bits, so a narrowing on the way through JSON would show, and the quarter second is exact in
// binary, so dates can be compared for equality. Keep n between 0 and 25, or the last character of
// the secret leaves A to Z.
Account make(int n, const QString& label)
{
    return Account(QUuid::createUuid(), QStringLiteral("Issuer %1").arg(n), label,
                   QStringLiteral("JBSWY3DPEHPK3PX%1").arg(QChar(u'A' + n)), OtpAlgorithm::sha256, 8, 30,
                   n % 2 ? OtpType::hotp : OtpType::totp, qint64(n) << 40, Date{700000000.25 + n});
}

// A label with a line break checks that the stored document never contains a raw one.
QList<Account> sampleAccounts()
{
    // The ids are random, so two calls give lists that are not equal. A test that compares against
    // what it stored has to keep the list from one call.
    return {make(1, QStringLiteral("alice@example.com")), make(2, QStringLiteral("two\nlines")),
            make(3, QStringLiteral("小明"))};
}

// An account of the type that moves a saved list from format 2 to format 3; sampleAccounts() has
// none of this type.
Account steamAccount()
{
    return Account(QUuid::createUuid(), QStringLiteral("Steam"), QStringLiteral("gamer"),
                   QStringLiteral("KZXW6YTBOJ2GKYLN"), OtpAlgorithm::sha1, 5, 30, OtpType::steam, 0, Date{700000100.5});
}

// Keeps the order of the list, which the byte comparisons in the tests depend on.
QJsonArray jsonArray(const QList<Account>& accounts)
{
    QJsonArray array;
    for (const Account& account : accounts)
        array.append(account.toJson());
    return array;
}

// Builds the expected stored bytes. The format is a QJsonValue so that tests can also pass a
// fraction or a text, and an undefined value leaves the key out. QJsonObject writes its keys
// sorted, so document(2, {}) gives {"accounts":[],"format":2} whatever the order of insertion.
QByteArray document(const QJsonValue& format, const QList<Account>& accounts)
{
    QJsonObject object{{QStringLiteral("accounts"), jsonArray(accounts)}};
    if (!format.isUndefined())
        object.insert(QStringLiteral("format"), format);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The layout without the wrapping object and so without a format number. Vault still reads it, but
// reports needsReown.
QByteArray bareArray(const QList<Account>& accounts)
{
    return QJsonDocument(jsonArray(accounts)).toJson(QJsonDocument::Compact);
}

// The secrets of the vault's items in one collection of gnome-keyring.
QList<QByteArray> secretsIn(const QString& collection)
{
    // The closing slash keeps a collection whose name merely begins with the same letters from
    // matching.
    const QByteArray prefix = "/org/freedesktop/secrets/collection/" + collection.toUtf8() + '/';
    QList<QByteArray> secrets;
    for (const KeyringControl::StoredItem& item : KeyringControl::itemsOf("vault")) {
        if (item.path.startsWith(prefix))
            secrets.append(item.secret);
    }
    return secrets;
}

// Returns the VaultError the operation threw, or nullopt if it finished. Other exception types are
// not caught here and fail the running test. Callers check the optional before they read the kind,
// since a missing error is itself a failure.
std::optional<VaultError> errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const VaultError& error) {
        return error;
    }
    return std::nullopt;
}

}  // namespace

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once per row,
// with init() and cleanup() around each row.
class TestVault : public QObject {
    Q_OBJECT

    QByteArray keyringPassword;

private slots:
    void initTestCase()
    {
        // If this check fails, Qt Test runs none of the test functions. That also keeps init()
        // from deleting vault items on a session bus that was not set up for the tests.
        keyringPassword = qgetenv("KELDRIN_TEST_KEYRING_PASSWORD");
        QVERIFY2(!keyringPassword.isEmpty(),
                 "run through scripts/test, which provides a private session bus with a test keyring");
    }

    void init()
    {
        // deleteAll() reports no error when the collection is locked, as
        // lockedCollectionIsNeverEmptyAndNeverOverwritten() shows, so the count is what proves
        // that the test starts from nothing.
        Vault::deleteAll();
        QCOMPARE(SecretTool::itemCount(), 0);
    }

    // A test that fails while the collection is locked must not leave it locked for the next one.
    void cleanup() { QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword)); }

    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isLocked");
        QTest::newRow("interaction not allowed") << int(VaultError::osStatus) << qint32(-25308)
                                                 << QStringLiteral("钥匙串错误 (-25308)") << false;
        QTest::newRow("no secret service") << int(VaultError::osStatus) << qint32(-25291)
                                           << QStringLiteral("钥匙串错误 (-25291)") << false;
        // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit in
        // an int. The text must show its digits without separators such as commas.
        QTest::newRow("large status, no grouping") << int(VaultError::osStatus) << qint32(-2147483647 - 1)
                                                   << QStringLiteral("钥匙串错误 (-2147483648)") << false;
        // The one kind for which isLocked() is true. Only the osStatus texts carry the status
        // number.
        QTest::newRow("locked") << int(VaultError::locked) << qint32(0) << QStringLiteral("已取消解锁") << true;
        QTest::newRow("access denied") << int(VaultError::accessDenied) << qint32(0)
                                       << QStringLiteral("钥匙串访问被拒绝") << false;
        QTest::newRow("encoding") << int(VaultError::encoding) << qint32(0) << QStringLiteral("数据编码失败")
                                  << false;
        QTest::newRow("conflict") << int(VaultError::conflict) << qint32(0)
                                  << QStringLiteral("钥匙串中已有另一份账号数据，已重新读取") << false;
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(qint32, status);
        QFETCH(QString, text);
        QFETCH(bool, isLocked);
        // The table holds the kind as a plain int, so it is cast back here.
        const VaultError error(VaultError::Kind(kind), status);
        QCOMPARE(error.errorDescription(), text);
        QCOMPARE(error.isLocked(), isLocked);
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    void firstRunThenSaveReadsBackElsewhere()
    {
        // With no item stored, load() succeeds with an empty list. An absent vault is not an error
        // and has nothing to rewrite.
        const VaultLoadResult empty = Vault::load(nullptr);
        QVERIFY(empty.accounts.isEmpty());
        QVERIFY(!empty.needsReown);

        const QList<Account> accounts = sampleAccounts();
        Vault::save(accounts, nullptr);
        QCOMPARE(SecretTool::itemCount(), 1);

        // The other client sees one compact line: {"format":2,"accounts":[...]}.
        const QByteArray stored = SecretTool::lookup();
        // The label "two\nlines" must be escaped inside the JSON. A raw line break here would mean
        // that the escaping or the compact form was lost.
        QVERIFY(!stored.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(stored).object();
        // keys() returns the names sorted, so this checks which keys exist and that there are no
        // others, not their order in the stored bytes.
        QCOMPARE(object.keys(), (QStringList{QStringLiteral("accounts"), QStringLiteral("format")}));
        QCOMPARE(object.value(QStringLiteral("format")).toInteger(), 2);
        QVERIFY(object.value(QStringLiteral("accounts")).toArray() == jsonArray(accounts));

        const VaultLoadResult loaded = Vault::load(nullptr);
        QCOMPARE(loaded.accounts, accounts);
        QVERIFY(!loaded.needsReown);

        // A second save updates the same item.
        Vault::save({accounts.first()}, nullptr);
        QCOMPARE(SecretTool::itemCount(), 1);
        QCOMPARE(Vault::load(nullptr).accounts, QList<Account>{accounts.first()});

        Vault::deleteAll();
        QCOMPARE(SecretTool::itemCount(), 0);
        QVERIFY(Vault::load(nullptr).accounts.isEmpty());
    }

    void documentsWrittenByAnotherClient_data()
    {
        const QList<Account> accounts = sampleAccounts();
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<Account>>("accounts");
        QTest::addColumn<bool>("needsReown");
        QTest::addColumn<bool>("readOnly");
        // needsReown marks an old layout that should be written anew, and readOnly marks a format
        // newer than 3. No row expects both.
        QTest::newRow("format 2") << document(2, accounts) << accounts << false << false;
        QTest::newRow("format 2 with a trailing line break") << document(2, accounts) + '\n' << accounts << false << false;
        QTest::newRow("format 2.0") << document(2.0, accounts) << accounts << false << false;
        const QList<Account> withSteam = accounts + QList<Account>{steamAccount()};
        QTest::newRow("format 3 with Steam") << document(3, withSteam) << withSteam << false << false;
        QTest::newRow("format 3 without Steam") << document(3, accounts) << accounts << false << false;
        // A format above 3 is still decoded, so the accounts can be shown, but the result is
        // flagged readOnly.
        QTest::newRow("format 4") << document(4, withSteam) << withSteam << false << true;
        QJsonObject newer = QJsonDocument::fromJson(document(4, accounts)).object();
        QJsonArray newerAccounts = newer.value(QStringLiteral("accounts")).toArray();
        // Qt's JSON values are copies, not references into the document. The changed account
        // therefore has to be put back into the array, and the array back into the object, or the
        // added key would be lost.
        QJsonObject first = newerAccounts.first().toObject();
        first.insert(QStringLiteral("icon"), QStringLiteral("acme.png"));
        newerAccounts.replace(0, first);
        newer.insert(QStringLiteral("accounts"), newerAccounts);
        newer.insert(QStringLiteral("folders"), QJsonArray{QStringLiteral("work")});
        // The unknown keys "icon" and "folders" must not stop the load, and the accounts must
        // equal those without them.
        QTest::newRow("format 4 with keys of its own")
            << QJsonDocument(newer).toJson(QJsonDocument::Compact) << accounts << false << true;
        QTest::newRow("format 1") << document(1, accounts) << accounts << true << false;
        QTest::newRow("format 2, no accounts") << document(2, {}) << QList<Account>{} << false << false;
        QTest::newRow("bare array") << bareArray(accounts) << accounts << true << false;
        QTest::newRow("empty bare array") << bareArray({}) << QList<Account>{} << true << false;
        QTest::newRow("indented bare array")
            << QJsonDocument(jsonArray(accounts)).toJson(QJsonDocument::Indented) << accounts << true << false;
    }
    void documentsWrittenByAnotherClient()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<Account>, accounts);
        QFETCH(bool, needsReown);
        QFETCH(bool, readOnly);
        // Written by the other client, so that load() is tested on bytes that Vault's own save did
        // not produce.
        QVERIFY(SecretTool::store(stored));
        const VaultLoadResult result = Vault::load(nullptr);
        QCOMPARE(result.accounts, accounts);
        QCOMPARE(result.needsReown, needsReown);
        QCOMPARE(result.readOnly, readOnly);
    }

    // Format 3 only where a Steam account needs it, so builds that know no Steam keep writing
    // the lists they can read.
    void formatFollowsSteam_data()
    {
        // The format is chosen from the list at each save: a single Steam account among four is
        // enough for 3, and an empty list gets 2.
        QTest::addColumn<QList<Account>>("accounts");
        QTest::addColumn<qint64>("format");
        QTest::newRow("no Steam") << sampleAccounts() << qint64(2);
        QTest::newRow("one Steam account") << (sampleAccounts() + QList<Account>{steamAccount()}) << qint64(3);
        QTest::newRow("Steam alone") << QList<Account>{steamAccount()} << qint64(3);
        QTest::newRow("empty") << QList<Account>() << qint64(2);
    }
    void formatFollowsSteam()
    {
        QFETCH(QList<Account>, accounts);
        QFETCH(qint64, format);
        Vault::save(accounts, nullptr);
        const QJsonObject stored = QJsonDocument::fromJson(SecretTool::lookup()).object();
        QCOMPARE(stored.value(QStringLiteral("format")).toInteger(), format);
        const VaultLoadResult loaded = Vault::load(nullptr);
        QCOMPARE(loaded.accounts, accounts);
        QVERIFY(!loaded.readOnly);
        QVERIFY(!loaded.needsReown);
        Vault::deleteAll();
    }

    void undecodableDocumentFailsAndStays_data()
    {
        const QList<Account> accounts = sampleAccounts();
        QByteArray badAccount = document(2, accounts);
        // replace() changes every match, so all three accounts get a text where a number belongs.
        // The document is still valid JSON, and the load must fail as a whole instead of dropping
        // accounts.
        badAccount.replace("\"digits\":8", "\"digits\":\"8\"");
        QTest::addColumn<QByteArray>("stored");
        // An empty secret is what KeePassXC leaves of a text secret it took for a reference.
        QTest::newRow("empty secret") << QByteArray();
        QTest::newRow("garbage bytes") << QByteArray("\x01\xff\xfe garbage \x80", 14);
        // The document ends in "format":2} and loses its last five bytes, t":2}, so it breaks off
        // inside the key.
        QTest::newRow("truncated") << document(2, accounts).chopped(5);
        QTest::newRow("no format") << document(QJsonValue(QJsonValue::Undefined), accounts);
        QTest::newRow("fractional format") << document(1.5, accounts);
        QTest::newRow("text format") << document(QStringLiteral("2"), accounts);
        QTest::newRow("one malformed account") << badAccount;
        // A single account that is neither in an array nor under "accounts". Only an array may
        // come without a format.
        QTest::newRow("bare object") << QJsonDocument(accounts.first().toJson()).toJson(QJsonDocument::Compact);
        QTest::newRow("number") << QByteArray("2");
    }
    void undecodableDocumentFailsAndStays()
    {
        QFETCH(QByteArray, stored);
        QVERIFY(SecretTool::store(stored));
        const auto error = errorOf([] { Vault::load(nullptr); });
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::encoding);
        // A failed load must leave the bytes as they were, since they may still be recoverable by
        // other means.
        QVERIFY(SecretTool::lookup() == stored);
    }

    void reownRewritesTheItemInPlace()
    {
        const QList<Account> accounts = sampleAccounts();
        QVERIFY(SecretTool::store(bareArray(accounts)));
        const VaultLoadResult old = Vault::load(nullptr);
        QVERIFY(old.needsReown);

        // reown() returns nothing, so its effect is read back: still one item, now in format 2
        // because the list has no Steam account.
        Vault::reown(old.accounts);
        QCOMPARE(SecretTool::itemCount(), 1);
        QVERIFY(SecretTool::lookup() == document(2, accounts));
        const VaultLoadResult current = Vault::load(nullptr);
        QCOMPARE(current.accounts, accounts);
        QVERIFY(!current.needsReown);
    }

    void saveReplacesAnotherClientsItem()
    {
        QVERIFY(SecretTool::store(document(2, sampleAccounts())));
        const QList<Account> replacement{make(7, QStringLiteral("seven"))};
        // Without a list of what was last seen, save() has nothing to merge against and replaces
        // the other client's content in the same item.
        Vault::save(replacement, nullptr);
        QCOMPARE(SecretTool::itemCount(), 1);
        QVERIFY(SecretTool::lookup() == document(2, replacement));
    }

    // A save made after a load that found nothing never overwrites an item that turned up since.
    void saveAfterAnEmptyLoadLeavesANewItemAlone()
    {
        QVERIFY(!Vault::load(nullptr).itemFound);
        const QList<Account> theirs = sampleAccounts();
        QVERIFY(SecretTool::store(document(2, theirs)));
        QVERIFY(Vault::load(nullptr).itemFound);

        // foundNothing tells save() that the caller believes the vault is empty. An item with
        // different content then contradicts this and gives a conflict, where the plain save in
        // the test above would have replaced it.
        const auto error = errorOf([] {
            Vault::save({make(9, QStringLiteral("new"))}, nullptr, Vault::LastLoad::foundNothing);
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::conflict);
        QCOMPARE(SecretTool::itemCount(), 1);
        QVERIFY(SecretTool::lookup() == document(2, theirs));

        // The same bytes are a first attempt of ours that went through: no conflict.
        Vault::save(theirs, nullptr, Vault::LastLoad::foundNothing);
        QCOMPARE(Vault::load(nullptr).accounts, theirs);
    }

    // Another writer changed the stored list between our load and our save: both sets of changes stay.
    void anotherWritersChangesAreMerged_data()
    {
        // Accounts 4 and 5 do not occur in the sample list (1 to 3), so each side's addition can
        // be told apart from the common base.
        MergeCases::addRows(sampleAccounts(), make(4, QStringLiteral("theirs")), make(5, QStringLiteral("ours")));
    }
    void anotherWritersChangesAreMerged() { MergeCases::run(); }

    void saveOverWhatItLastSawIsNotAMerge()
    {
        const QList<Account> base = sampleAccounts();
        Vault::save(base, nullptr);
        // Drops two accounts and adds one. The stored list still equals base, the second argument
        // of save(), so nobody else has written and ours goes in unchanged.
        const QList<Account> ours{base[0], make(6, QStringLiteral("six"))};
        const VaultSaveResult saved = Vault::save(ours, base, nullptr);
        QVERIFY(!saved.merged);
        QCOMPARE(saved.accounts, ours);
        QVERIFY(SecretTool::lookup() == document(2, ours));

        // Gone since: ours is written, in a new item.
        Vault::deleteAll();
        // The roles are swapped here: base is saved and ours is what was last seen. The missing
        // item must not count as another writer having removed everything, for a merge would then
        // drop base[0], which is in both lists.
        QVERIFY(!Vault::save(base, ours, nullptr).merged);
        QCOMPARE(Vault::load(nullptr).accounts, base);
    }

    // What another writer left that cannot be read, or that a newer version wrote, is never replaced.
    void unreadableOrNewerDocumentIsNotMergedInto_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << QByteArray() << int(VaultError::encoding);
        QTest::newRow("not a document") << QByteArray("{\"format\":2") << int(VaultError::encoding);
        // This document can be read, so the refusal is a conflict and not an encoding error.
        QTest::newRow("a newer format") << document(4, sampleAccounts()) << int(VaultError::conflict);
    }
    void unreadableOrNewerDocumentIsNotMergedInto()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, kind);
        const QList<Account> base = sampleAccounts();
        Vault::save(base, nullptr);
        QVERIFY(SecretTool::store(stored));
        // Removing the first account gives the save a real change to write, so the unchanged bytes
        // checked below show that it was refused and not merely unnecessary.
        const auto error = errorOf([&base] { Vault::save(base.mid(1), base, nullptr); });
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QVERIFY(SecretTool::lookup() == stored);
    }

    // A copy in the keyring's session collection, gone with the daemon, is neither read nor written.
    void sessionCollectionIsIgnored()
    {
        const QList<Account> stored = sampleAccounts();
        Vault::save(stored, nullptr);
        QTest::qWait(1100);  // newer by the keyring's whole seconds
        const QByteArray copy = document(2, {make(8, QStringLiteral("session copy"))});
        QVERIFY(SecretTool::run(QStringList{QStringLiteral("store"), QStringLiteral("--collection=session"),
                                            QStringLiteral("--label=copy")}
                                    + SecretTool::itemAttributes(),
                                copy)
                    .exitCode
                == 0);
        QCOMPARE(secretsIn(QStringLiteral("session")), QList<QByteArray>{copy});

        // The session copy is the newer one, so this fails if items are ranked by time before
        // their collection is considered.
        QCOMPARE(Vault::load(nullptr).accounts, stored);
        const QList<Account> saved = stored + QList<Account>{make(9, QStringLiteral("imported"))};
        // The session copy differs from the last seen list, yet must not count as another writer's
        // change, so nothing is merged.
        QVERIFY(!Vault::save(saved, stored, nullptr).merged);
        QCOMPARE(secretsIn(QStringLiteral("login")), QList<QByteArray>{document(2, saved)});
        QCOMPARE(secretsIn(QStringLiteral("session")), QList<QByteArray>{copy});
    }

    void severalItemsOnlyTheNewestIsUsed()
    {
        // Two items that both match, told apart by an attribute of their own.
        const auto storeTagged = [](const QString& tag, const QByteArray& secret) {
            // Storing with the same attributes would replace the first item. The extra tag keeps
            // the two apart, while a search by the vault's own attributes still finds both.
            return SecretTool::run(QStringList{QStringLiteral("store"), QStringLiteral("--label=") + tag}
                                       + SecretTool::itemAttributes() + QStringList{QStringLiteral("tag"), tag},
                                   secret)
                       .exitCode
                == 0;
        };
        const auto lookupTagged = [](const QString& tag) {
            return SecretTool::run(QStringList{QStringLiteral("lookup")} + SecretTool::itemAttributes()
                                   + QStringList{QStringLiteral("tag"), tag})
                .output;
        };
        const QByteArray older = document(2, {make(1, QStringLiteral("older"))});
        const QByteArray newer = document(2, {make(2, QStringLiteral("newer"))});
        QVERIFY(storeTagged(QStringLiteral("older"), older));
        QTest::qWait(1100);  // the keyring keeps modification times in whole seconds
        QVERIFY(storeTagged(QStringLiteral("newer"), newer));
        QCOMPARE(SecretTool::itemCount(), 2);

        QCOMPARE(Vault::load(nullptr).accounts.first().label, QStringLiteral("newer"));
        const QList<Account> saved{make(3, QStringLiteral("saved"))};
        Vault::save(saved, nullptr);
        // A save goes to the item that a load reads, and the older item keeps its bytes.
        QVERIFY(lookupTagged(QStringLiteral("newer")) == document(2, saved));
        QVERIFY(lookupTagged(QStringLiteral("older")) == older);
        QCOMPARE(Vault::load(nullptr).accounts, saved);
    }

    // Two items written in the same second, which the keyring's times cannot tell apart: the one
    // with the greater path is the vault, for reads and writes alike.
    void tieIsBrokenByItemPath()
    {
        QList<KeyringControl::StoredItem> items;
        // Two stores can fall on either side of a second, say at 10.9 and 11.1, and then the times
        // differ. Each attempt deletes both items and starts again; if none of the five gives a
        // tie, the comparison after the loop fails.
        for (int attempt = 0; attempt < 5; ++attempt) {
            Vault::deleteAll();
            QVERIFY(KeyringControl::storeBytes("vault", document(2, {make(1, QStringLiteral("one"))}), "one"));
            QVERIFY(KeyringControl::storeBytes("vault", document(2, {make(2, QStringLiteral("two"))}), "two"));
            items = KeyringControl::itemsOf("vault");
            QCOMPARE(items.size(), 2);
            if (items[0].modified == items[1].modified)
                break;
        }
        QCOMPARE(items[0].modified, items[1].modified);
        // The paths are compared as text, not by number: one ending in /9 is greater than one
        // ending in /10.
        const auto taken = std::max_element(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.path < b.path;
        });
        QCOMPARE(Vault::load(nullptr).accounts, Vault::decodeDocument(taken->secret).accounts);
        const QList<Account> saved{make(3, QStringLiteral("saved"))};
        Vault::save(saved, nullptr);
        // Compares two truth values, so it checks both directions: the chosen item holds the saved
        // list and the other one does not.
        for (const auto& item : KeyringControl::itemsOf("vault"))
            QCOMPARE(item.secret == document(2, saved), item.path == taken->path);
    }

    void listThatWouldNotReadBackIsNotSaved_data()
    {
        QTest::addColumn<Account>("account");
        // JSON has no way to write NaN or infinity, so such a date could not be read back as a
        // number.
        Account notFinite = make(1, QStringLiteral("nan"));
        notFinite.createdAt = Date{std::nan("")};
        QTest::newRow("date not finite") << notFinite;
        Account infinite = make(1, QStringLiteral("inf"));
        infinite.createdAt = Date{INFINITY};
        QTest::newRow("date infinite") << infinite;
    }
    void listThatWouldNotReadBackIsNotSaved()
    {
        QFETCH(Account, account);
        const QByteArray stored = document(2, sampleAccounts());
        QVERIFY(SecretTool::store(stored));
        const auto error = errorOf([&] { Vault::save({account}, nullptr); });
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::encoding);
        // save() throws for this list, but reown() returns without an error. Both must leave the
        // stored item as it was.
        Vault::reown({account});
        QVERIFY(SecretTool::lookup() == stored);
    }

    void asyncFormsCarryResultsAndErrors()
    {
        const QList<Account> accounts = sampleAccounts();
        QFuture<void> saved = Vault::saveAsync(accounts, nullptr);
        // The load below may start only once the save is done, or it could find an empty vault.
        saved.waitForFinished();
        QFuture<VaultLoadResult> loaded = Vault::loadAsync(nullptr);
        QCOMPARE(loaded.result().accounts, accounts);

        QVERIFY(SecretTool::store(QByteArray("not a document")));
        std::optional<VaultError> failure;
        // The handler must return a VaultLoadResult because it completes the new future. That
        // future finishes after the handler has run, so waiting on it comes before failure is
        // read.
        QFuture<VaultLoadResult> failed = Vault::loadAsync(nullptr).onFailed([&](const VaultError& error) {
            failure = error;
            return VaultLoadResult{};
        });
        failed.waitForFinished();
        QVERIFY(failure);
        QCOMPARE(failure->kind(), VaultError::encoding);
    }

    // Locked through D-Bus; with no prompter on the bus the unlock attempt is dismissed at once.
    void lockedCollectionIsNeverEmptyAndNeverOverwritten()
    {
        const QByteArray stored = document(2, sampleAccounts());
        QVERIFY(SecretTool::store(stored));
        // The item is stored before locking, so the test can tell a vault that is locked from one
        // that is empty.
        QVERIFY(KeyringControl::lockDefaultCollection());

        const auto loadError = errorOf([] { Vault::load(nullptr); });
        QVERIFY(loadError);
        QCOMPARE(loadError->kind(), VaultError::locked);
        QVERIFY(loadError->isLocked());

        const auto saveError = errorOf([] { Vault::save({make(9, QStringLiteral("new"))}, nullptr); });
        QVERIFY(saveError);
        QCOMPARE(saveError->kind(), VaultError::locked);
        // These two run outside errorOf(), so an exception would fail the test: with the
        // collection locked they return quietly and change nothing.
        Vault::reown({});
        Vault::deleteAll();
        bool asyncLocked = false;
        Vault::loadAsync(nullptr)
            .onFailed([&](const VaultError& error) {
                asyncLocked = error.isLocked();
                return VaultLoadResult{};
            })
            .waitForFinished();
        QVERIFY(asyncLocked);

        // The other client has to read the item next, so the collection is unlocked here instead
        // of waiting for cleanup().
        QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword));
        QCOMPARE(SecretTool::itemCount(), 1);
        QVERIFY(SecretTool::lookup() == stored);
    }

    // A locked default collection is never an empty vault, even with nothing in it.
    void lockedEmptyCollectionIsLockedNotEmpty()
    {
        // init() has already removed the items, so only the lock itself can tell load() that this
        // is not a first run.
        QVERIFY(KeyringControl::lockDefaultCollection());
        const auto loadError = errorOf([] { Vault::load(nullptr); });
        QVERIFY(loadError);
        QCOMPARE(loadError->kind(), VaultError::locked);
        const auto error = errorOf([] { Vault::save(sampleAccounts(), nullptr); });
        QVERIFY(error);
        QCOMPARE(error->kind(), VaultError::locked);
        QVERIFY(KeyringControl::unlockDefaultCollection(keyringPassword));
        // The refused save must not have left an item behind either.
        QCOMPARE(SecretTool::itemCount(), 0);
    }

    // Each case runs in a child process on a bus of its own; a hang fails the wait.
    void withoutSecretService_data()
    {
        QTest::addColumn<bool>("busRunning");
        QTest::newRow("bus without a Secret Service") << true;
        QTest::newRow("no session bus") << false;
    }
    void withoutSecretService()
    {
        QFETCH(bool, busRunning);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess bus;
        // Nothing is created at this path, so a connection to it fails. It stands for a session
        // without a bus.
        QByteArray address = "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus")));
        if (busRunning) {
            // With --nofork the daemon stays this process's child, so terminate() below reaches
            // it. It prints its address to standard output, which is read as one line, and the
            // line break has to be trimmed off before use.
            bus.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" SESSION_BUS_CONF), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
            QVERIFY(bus.waitForReadyRead(10000));
            address = bus.readLine().trimmed();
        }

        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set only in the child's environment; this process keeps the bus that the other tests
        // need.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(VAULT_PROBE), {});
        const bool finished = probe.waitForFinished(30000);
        if (!finished)
            probe.kill();
        // The bus is stopped before any check on the probe, because a failing check returns from
        // the function at once. In the row without a bus this does nothing.
        bus.terminate();
        bus.waitForFinished(5000);
        QVERIFY2(finished, "a vault operation hung without a Secret Service");
        QCOMPARE(probe.exitCode(), 0);
        // The probe prints the error's kind, status and text. The whole output is compared, so
        // save must still run after load has failed, and reown and deleteAll must finish without
        // an error even here.
        const QString notAvailable = QStringLiteral("0 -25291 钥匙串错误 (-25291)");
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()),
                 QStringLiteral("load ") + notAvailable + QStringLiteral("\nsave ") + notAvailable
                     + QStringLiteral("\nreown ok\ndeleteAll ok\n"));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// after it because the class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVault)
#include "tst_vault.moc"
