/*
 * Sends the same lists of accounts through three kinds of export, an encrypted Aegis vault,
 * migration links for a phone and plain otpauth links, and reads each result back. addCases()
 * feeds those lists to the tests that share them, and the comparisons mostly go through
 * described(), which drops ids and times. The Aegis file is also opened by a Python script, so a
 * mistake shared by the program's own writer and reader would still show. Migration links are also
 * taken apart field by field, to check what the importer doesn't report.
 */
#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/ProtoReader.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace KeldrinCore;

namespace {

// The non-ASCII characters are deliberate test data: exporter and Python decoder must turn them
// into the same bytes, or the derived keys differ and the vault stays shut.
const QString password = QStringLiteral("kd-export-测试-1");

// Every call makes a new id and takes the current time, so two accounts built from the same
// arguments are still not identical. Compare them through described() or field by field.
Account totp(const QString& issuer, const QString& label, const QString& secret, OtpAlgorithm algorithm = OtpAlgorithm::sha1,
             qint64 digits = 6, qint64 period = 30)
{
    return Account(QUuid::createUuid(), issuer, label, secret, algorithm, digits, period, OtpType::totp, 0, Date::now());
}

// The period of 30 is only a filler, since HOTP codes depend on the counter; described() leaves it
// out and phoneCarries() doesn't look at it.
Account hotp(const QString& issuer, const QString& label, const QString& secret, qint64 counter)
{
    return Account(QUuid::createUuid(), issuer, label, secret, OtpAlgorithm::sha1, 6, 30, OtpType::hotp, counter,
                   Date::now());
}

Account steam(const QString& issuer, const QString& label, const QString& secret)
{
    return Account(QUuid::createUuid(), issuer, label, secret, OtpAlgorithm::sha1, 5, 30, OtpType::steam, 0,
                   Date::now());
}

// What a code depends on, as every format states it; ids and times are each import's own.
QJsonObject described(const Account& account)
{
    const bool counter = account.type == OtpType::hotp;
    // Secrets are decoded and encoded again, so spacing and case don't count: "gezd gnbv gy3t
    // qojq" becomes "GEZDGNBVGY3TQOJQ". One that can't be decoded turns into the encoding of "?",
    // which makes all such secrets look alike. The algorithm is the effective one, so an MD5
    // account equals its SHA-1 copy.
    QJsonObject out{
        {QStringLiteral("issuer"), account.issuer},
        {QStringLiteral("label"), account.label},
        {QStringLiteral("secret"), Base32::encode(Base32::decode(account.secret).value_or("?"))},
        {QStringLiteral("algorithm"), int(effective(account.algorithm))},
        {QStringLiteral("digits"), account.digits},
        {QStringLiteral("type"), counter                          ? QStringLiteral("hotp")
                                 : account.type == OtpType::steam ? QStringLiteral("steam")
                                                                  : QStringLiteral("totp")},
    };
    // Just one of the two numbers is kept, the counter for HOTP and the period for TOTP and Steam.
    // A format that has no room for the other one still compares equal.
    out.insert(counter ? QStringLiteral("counter") : QStringLiteral("period"), counter ? account.counter : account.period);
    return out;
}

// The array keeps the order of the list, so a comparison also fails when the accounts are right
// but come back in another order.
QJsonArray described(const QList<Account>& accounts)
{
    QJsonArray out;
    for (const Account& account : accounts)
        out.append(described(account));
    return out;
}

// An Aegis entry as the independent decoder prints it, in the same words.
QJsonObject describedAegis(const QJsonObject& entry)
{
    // The secret is taken as it stands, without the decoding that described() does. The exporter
    // therefore has to write the normalised Base32 form into the file, or the comparison fails for
    // the secret typed with spaces.
    const QJsonObject info = entry.value(QStringLiteral("info")).toObject();
    const QString algo = info.value(QStringLiteral("algo")).toString();
    const bool counter = entry.value(QStringLiteral("type")).toString() == QStringLiteral("hotp");
    // An algorithm name outside the three known ones becomes unspecified instead of falling back
    // to SHA-1, so a misspelt name isn't quietly read as the default.
    QJsonObject out{
        {QStringLiteral("issuer"), entry.value(QStringLiteral("issuer")).toString()},
        {QStringLiteral("label"), entry.value(QStringLiteral("name")).toString()},
        {QStringLiteral("secret"), info.value(QStringLiteral("secret")).toString()},
        {QStringLiteral("algorithm"), int(algo == QStringLiteral("SHA256")   ? OtpAlgorithm::sha256
                                          : algo == QStringLiteral("SHA512") ? OtpAlgorithm::sha512
                                          : algo == QStringLiteral("SHA1")   ? OtpAlgorithm::sha1
                                                                             : OtpAlgorithm::unspecified)},
        {QStringLiteral("digits"), info.value(QStringLiteral("digits")).toInteger()},
        {QStringLiteral("type"), entry.value(QStringLiteral("type")).toString()},
    };
    // A key missing from the entry reads as 0. That shows up as a mismatch for a period, but not
    // for a counter that is 0 anyway.
    out.insert(counter ? QStringLiteral("counter") : QStringLiteral("period"),
               info.value(counter ? QStringLiteral("counter") : QStringLiteral("period")).toInteger());
    return out;
}

// Names full of characters that mean something in a URL or in an "issuer:label" pair. There are
// ten accounts, all of a kind the phone takes, so they exactly fill one migration link; an
// eleventh would turn this case into a batch.
QList<Account> namedAccounts()
{
    return {
        totp(QStringLiteral("GitHub"), QStringLiteral("alice@example.com"), QStringLiteral("JBSWY3DPEHPK3PXP")),
        totp(QStringLiteral("示例公司"), QStringLiteral("张三"), QStringLiteral("gezd gnbv gy3t qojq"), OtpAlgorithm::sha256),
        hotp(QStringLiteral("Bank"), QStringLiteral("bob"), QStringLiteral("GEZDGNBV"), 7),
        totp(QStringLiteral("Corp"), QStringLiteral("dept:alice"), QStringLiteral("KRSXG5CT"), OtpAlgorithm::sha512),
        totp(QStringLiteral("A&B"), QStringLiteral("x&y=z"), QStringLiteral("MFRGGZDF")),
        totp(QStringLiteral("100%"), QStringLiteral("50% off+more"), QStringLiteral("MFRGGZDFMZTWQ2LK")),
        totp(QStringLiteral("a/b"), QStringLiteral("c/d?e#f"), QStringLiteral("ONSWG4TFOQ")),
        totp(QStringLiteral("Issuer:With:Colons"), QStringLiteral("中文 名字"), QStringLiteral("NBSWY3DP")),
        totp(QString(), QStringLiteral("nameonly"), QStringLiteral("NBSWY3DPO5XXE3DE")),
        // Codes are computed with SHA-1 for these, so that is what leaves.
        totp(QStringLiteral("Legacy"), QStringLiteral("md5"), QStringLiteral("JBSWY3DP"), OtpAlgorithm::md5),
    };
}

// Secrets differ even where the letter repeats: account 0 has twenty "a" and then "0", account 26
// has twenty "a" and then "26". An account that was swapped or doubled can't pass for its
// neighbour.
QList<Account> manyAccounts(int count)
{
    QList<Account> out;
    for (int i = 0; i < count; ++i)
        out.append(totp(QStringLiteral("服务 %1").arg(i), QStringLiteral("user%1@example.com").arg(i),
                        Base32::encode(QByteArray(20, char('a' + i % 26)) + QByteArray::number(i))));
    return out;
}

// Only "Eight" and "Counter" fit the phone's format. The two with 60 s, the one with 7 digits and
// the Steam account have to be left out, so this list tests both outcomes in a single export.
QList<Account> oddShapes()
{
    return {
        totp(QStringLiteral("Slow"), QStringLiteral("minute"), QStringLiteral("JBSWY3DPEHPK3PXP"), OtpAlgorithm::sha1, 6, 60),
        totp(QStringLiteral("Eight"), QStringLiteral("digits"), QStringLiteral("JBSWY3DPEHPK3PXQ"), OtpAlgorithm::sha256, 8),
        totp(QStringLiteral("慢"), QStringLiteral("八位六十秒"), QStringLiteral("JBSWY3DPEHPK3PXR"), OtpAlgorithm::sha1, 8, 60),
        totp(QStringLiteral("Seven"), QStringLiteral("digits"), QStringLiteral("JBSWY3DPEHPK3PXS"), OtpAlgorithm::sha1, 7),
        hotp(QStringLiteral("Counter"), QStringLiteral("big"), QStringLiteral("JBSWY3DPEHPK3PXT"), 123456789012LL),
        steam(QStringLiteral("Steam"), QStringLiteral("gamer"), QStringLiteral("KZXW6YTBOJ2GKYLN")),
    };
}

// The accounts the phone's format carries: time-based with 30 s, 6 or 8 digits, not Steam.
bool phoneCarries(const Account& account)
{
    // The period is checked for TOTP only, because HOTP has none that matters. This is written out
    // here rather than asked of Backup, so the test has an expectation of its own to hold against
    // migrationObstacle().
    return account.type != OtpType::steam && (account.type == OtpType::hotp || account.period == 30) && (account.digits == 6 || account.digits == 8);
}

// Shared by four tests. Qt Test runs the test once per row, and the column's name and type must
// match the QFETCH in each of them. 31 accounts make three full links and a fourth with a single
// account.
void addCases()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::newRow("Chinese, reserved characters, HOTP, no issuer") << namedAccounts();
    QTest::newRow("31 accounts") << manyAccounts(31);
    QTest::newRow("60 s, 8 and 7 digits, a large counter, Steam") << oddShapes();
    QTest::newRow("nothing") << QList<Account>();
}

QString fixtureScript()
{
    return QStringLiteral(KELDRIN_FIXTURES "/backup/make_fixtures.py");
}

// The independent decoder's entries, or an empty array with its exit code when it refuses.
std::pair<int, QJsonArray> decodeElsewhere(const QByteArray& file, const QString& password)
{
    // The directory is deleted when this function returns, so the decoder has to be done by then.
    // The process object is declared after it and is destroyed first, which ends a decoder still
    // running after the timeout.
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("backup.json")));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return {-1, {}};
    // Closing flushes what QFile still buffers; without it the decoder could read a truncated
    // vault.
    out.close();
    QProcess decoder;
    decoder.start(QStringLiteral("/usr/bin/python3"), {fixtureScript(), QStringLiteral("aegis-decrypt"), out.fileName(), password});
    // -1 covers a decoder that didn't start as well as one that took over a minute, and so stays
    // apart from the exit codes 0 and 1 the tests look for.
    if (!decoder.waitForFinished(60000))
        return {-1, {}};
    return {decoder.exitCode(), QJsonDocument::fromJson(decoder.readAllStandardOutput()).array()};
}

// The version starts at -1, so a link that states none fails the comparison with 1 instead of
// passing by accident.
struct Payload {
    qint64 version = -1;
    qint64 entries = 0;
};

Payload payloadOf(const QString& link)
{
    // Full decoding turns escapes such as %2B and %2F back into "+" and "/", which are Base64
    // digits. Left escaped, they would corrupt the payload.
    const QString data = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    ProtoReader reader(QByteArray::fromBase64(data.toLatin1()));
    Payload payload;
    // Each branch must consume the value behind its tag, even one it doesn't need; otherwise the
    // next readTag() would take bytes of that value for a tag. Field 1 occurs once per account and
    // is counted without being opened.
    while (const auto tag = reader.readTag()) {
        if (tag->field == 1) {
            reader.skip(tag->wireType);
            ++payload.entries;
        } else if (tag->field == 2) {
            payload.version = reader.readVarintOr(-1);
        } else {
            reader.skip(tag->wireType);
        }
    }
    return payload;
}

}  // namespace

class TestBackupExport : public QObject {
    Q_OBJECT

private slots:
    void aegisOpensElsewhere_data() { addCases(); }
    void aegisOpensElsewhere()
    {
        QFETCH(QList<Account>, accounts);
        // The second half of this test reads the raw JSON header, which stays readable without the
        // password while the entries do not.
        const QByteArray file = Backup::exportAegis(accounts, password);

        const auto [status, entries] = decodeElsewhere(file, password);
        QCOMPARE(status, 0);
        QJsonArray seen;
        for (const QJsonValue& entry : entries)
            seen.append(describedAegis(entry.toObject()));
        QCOMPARE(seen, described(accounts));

        // The slot Aegis expects of a new vault, and a key of its own for every file.
        const QJsonObject header = QJsonDocument::fromJson(file).object().value(QStringLiteral("header")).toObject();
        // These numbers are compared literally because a vault written with other ones could still
        // be opened by its own reader, and the round trip wouldn't notice the change.
        const QJsonArray passwordSlots = header.value(QStringLiteral("slots")).toArray();
        QCOMPARE(passwordSlots.size(), 1);
        const QJsonObject slot = passwordSlots[0].toObject();
        QCOMPARE(slot.value(QStringLiteral("type")).toInt(), 1);
        QCOMPARE(slot.value(QStringLiteral("n")).toInt(), 32768);
        QCOMPARE(slot.value(QStringLiteral("r")).toInt(), 8);
        QCOMPARE(slot.value(QStringLiteral("p")).toInt(), 1);
        QCOMPARE(slot.value(QStringLiteral("salt")).toString().size(), 64);
        QVERIFY(!file.contains("JBSWY3DP") && !file.contains("alice"));

        QCOMPARE(decodeElsewhere(file, password + QStringLiteral("x")).first, 1);
    }

    void aegisReadsBack_data() { addCases(); }
    void aegisReadsBack()
    {
        QFETCH(QList<Account>, accounts);
        // The empty list is exported too, and must still give a vault that is detected, encrypted
        // and readable.
        const QByteArray file = Backup::exportAegis(accounts, password);
        QCOMPARE(Backup::detect(file), BackupFormat::aegis);
        QVERIFY(Backup::isEncrypted(file));
        const BackupContents contents = Backup::read(file, password);
        QCOMPARE(described(contents.accounts), described(accounts));
        QVERIFY(contents.skipped.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ImportError, Backup::read(file, QStringLiteral("wrong password")));
        // The same accounts under the same password must give different bytes each time, which
        // fails if salt, keys and nonces were all fixed.
        QVERIFY(Backup::exportAegis(accounts, password) != file);
    }

    // Keldrin's own vault comes back field for field, whatever the names hold; another app's
    // vault still reads by the link rules (the fixtures' "Example:carol").
    void aegisRoundTripIsExact_data()
    {
        QTest::addColumn<Account>("account");
        QTest::newRow("issuer repeated in the label")
            << totp(QStringLiteral("GitHub"), QStringLiteral("GitHub:carol"), QStringLiteral("JBSWY3DPEHPK3PXP"));
        QTest::newRow("colon, no issuer")
            << totp(QString(), QStringLiteral("team:alice"), QStringLiteral("JBSWY3DP"), OtpAlgorithm::sha256, 8, 60);
        QTest::newRow("Chinese with a full-width colon")
            << totp(QStringLiteral("示例公司"), QStringLiteral("示例公司：张三"), QStringLiteral("GEZDGNBVGY3TQOJQ"),
                    OtpAlgorithm::sha512, 7, 45);
        QTest::newRow("ampersand and equals")
            << totp(QStringLiteral("A&B"), QStringLiteral("A&B:x&y=z"), QStringLiteral("MFRGGZDF"));
        QTest::newRow("percent escapes left alone")
            << hotp(QStringLiteral("100%"), QStringLiteral("50%20off:%3A"), QStringLiteral("MFRGGZDFMZTWQ2LK"), 41);
        QTest::newRow("empty issuer, label with the issuer's shape")
            << hotp(QString(), QStringLiteral("Bank:"), QStringLiteral("GEZDGNBV"), 0);
        QTest::newRow("Steam") << steam(QStringLiteral("Steam"), QStringLiteral("gamer"), QStringLiteral("KZXW6YTBOJ2GKYLN"));
    }
    void aegisRoundTripIsExact()
    {
        // Compares the fields themselves, which is stricter than described(): the secret's exact
        // text counts, and so do the period of an HOTP account and the counter of a TOTP one.
        QFETCH(Account, account);
        const BackupContents contents = Backup::read(Backup::exportAegis({account}, password), password);
        QCOMPARE(contents.accounts.size(), 1);
        const Account& back = contents.accounts.first();
        QCOMPARE(back.issuer, account.issuer);
        QCOMPARE(back.label, account.label);
        QCOMPARE(back.secret, account.secret);
        QCOMPARE(back.algorithm, account.algorithm);
        QCOMPARE(back.digits, account.digits);
        QCOMPARE(back.period, account.period);
        QCOMPARE(back.type, account.type);
        QCOMPARE(back.counter, account.counter);
    }

    void migrationImportsAsBatch_data() { addCases(); }
    void migrationImportsAsBatch()
    {
        QFETCH(QList<Account>, accounts);
        QList<Account> left;
        const QStringList links = Backup::exportMigration(accounts, &left);

        QList<Account> carried;
        QList<Account> expectedLeft;
        // The conditional picks the list to append to. Both lists keep the order of the input,
        // which the comparisons below depend on.
        for (const Account& account : accounts)
            (phoneCarries(account) ? carried : expectedLeft).append(account);
        QCOMPARE(described(left), described(expectedLeft));
        for (const Account& account : left)
            QVERIFY(Backup::migrationObstacle(account));
        // Rounds up to links of ten: 31 accounts give 40 / 10 = 4, ten give 19 / 10 = 1, and none
        // give 9 / 10 = 0.
        QCOMPARE(links.size(), (carried.size() + 9) / 10);

        // Collected as the import sheet does: by index, under one id.
        QMap<qint64, QList<Account>> pending;
        std::optional<qint64> batchId;
        for (const QString& link : links) {
            const MigrationResult result = OtpImport::parse(link);
            const Payload payload = payloadOf(link);
            QCOMPARE(payload.version, 1);
            QVERIFY(payload.entries <= 10);
            if (links.size() > 1) {
                QVERIFY(result.batch);
                QCOMPARE(result.batch->size, links.size());
                QVERIFY(result.batch->id != 0);
                // For the first link no id is stored yet, so it is compared with itself; each
                // later link is compared with the first one's id.
                QCOMPARE(batchId.value_or(result.batch->id), result.batch->id);
                batchId = result.batch->id;
                QVERIFY(!pending.contains(result.batch->index));
                pending.insert(result.batch->index, result.accounts);
            } else {
                pending.insert(0, result.accounts);
            }
        }
        // QMap iterates by ascending index, so the parts join in their numbered order, whatever
        // order the links came in.
        QList<Account> imported;
        for (const QList<Account>& part : std::as_const(pending))
            imported += part;
        QCOMPARE(described(imported), described(carried));
    }

    // The phone app computes no Steam codes: such an account stays behind, and says why.
    void migrationLeavesSteamOut()
    {
        const Account gamer = steam(QStringLiteral("Steam"), QStringLiteral("gamer"), QStringLiteral("KZXW6YTBOJ2GKYLN"));
        const Account github = totp(QStringLiteral("GitHub"), QStringLiteral("alice"), QStringLiteral("JBSWY3DPEHPK3PXP"));
        QList<Account> left;
        const QStringList links = Backup::exportMigration({gamer, github}, &left);
        QCOMPARE(left, QList<Account>{gamer});
        QCOMPARE(Backup::migrationObstacle(gamer), QStringLiteral("手机的验证器不支持 Steam 验证码"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(described(OtpImport::parse(links.first()).accounts), described(QList<Account>{github}));
        // Emptied so that the count of one below can only come from the second export, which has
        // nothing to carry and thus gives no link at all.
        left.clear();
        QCOMPARE(Backup::exportMigration({gamer}, &left), QStringList());
        QCOMPARE(left.size(), 1);
    }

    void migrationBatchIdsDiffer()
    {
        // Eleven is the smallest count that needs two links; a single link need not carry a batch,
        // and the lambda reads the id without asking.
        const QList<Account> accounts = manyAccounts(11);
        const auto id = [&] { return OtpImport::parse(Backup::exportMigration(accounts).first()).batch->id; };
        // Two ids may coincide by chance, so a second pair is drawn if the first one matches. The
        // test fails only when both pairs are equal.
        QVERIFY(id() != id() || id() != id());
    }

    void linksReadBack_data() { addCases(); }
    void linksReadBack()
    {
        QFETCH(QList<Account>, accounts);
        const QString text = Backup::exportLinks(accounts);
        QStringList lines = text.split(QLatin1Char('\n'));
        // Every line ends in a newline, so splitting leaves an empty last piece, which is removed
        // here. An empty export splits into that one piece alone and leaves no lines to parse.
        QCOMPARE(lines.takeLast(), QString());
        QList<Account> parsed;
        for (const QString& line : lines)
            parsed.append(OtpImport::parseOtpAuth(line));
        QCOMPARE(described(parsed), described(accounts));

        if (accounts.isEmpty())
            return;  // an empty file is no backup to read
        const BackupContents contents = Backup::read(text.toUtf8());
        QCOMPARE(contents.format, BackupFormat::linkList);
        QCOMPARE(described(contents.accounts), described(accounts));
    }

    void steamLinkNamesItsKind()
    {
        // The secret goes in with lower case and spaces and must come out normalised. Comparing
        // the whole line also fixes the order of the parameters and both places that say "steam".
        const QString line = Backup::exportLinks(
            {steam(QStringLiteral("Steam"), QStringLiteral("gamer"), QStringLiteral("kzxw 6ytb ojzg kyln"))}).trimmed();
        QCOMPARE(line, QStringLiteral("otpauth://steam/Steam:gamer?secret=KZXW6YTBOJZGKYLN&issuer=Steam"
                                      "&algorithm=SHA1&digits=5&period=30&encoder=steam"));
    }

    // Without an issuer, a label holding ":" must not turn into one.
    void linkLabelWithColonAndNoIssuer()
    {
        // Link labels are commonly read as "issuer:label", which would split this one into the
        // issuer "team" and the label "alice".
        const Account account = totp(QString(), QStringLiteral("team:alice"), QStringLiteral("JBSWY3DP"));
        const Account parsed = OtpImport::parseOtpAuth(Backup::exportLinks({account}).trimmed());
        QCOMPARE(parsed.issuer, QString());
        QCOMPARE(parsed.label, QStringLiteral("team:alice"));
    }
};

QTEST_GUILESS_MAIN(TestBackupExport)
#include "tst_backupexport.moc"
