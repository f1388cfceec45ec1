/*
 * Checks that backup files are recognised, read or refused as a table of fixtures says. The table,
 * expected.json, maps a file name to the outcome wanted, and its entries become the rows of the
 * main test. Small helpers translate between the table's words and the library's enums, and turn a
 * parsed account back into JSON so that both sides compare as plain objects. Errors are compared
 * as kinds, with -1 standing for a read that threw nothing. The other tests carry their input as
 * literals and cover unrecognised data, the list of formats, the size limit and the rules for link
 * lists.
 */
#include <KeldrinCore/Backup.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>

using namespace KeldrinCore;

namespace {

// KELDRIN_FIXTURES must expand to a string literal, because the compiler joins it with "/backup".
const QDir fixtures(QStringLiteral(KELDRIN_FIXTURES "/backup"));

// A missing file ends the whole run through qFatal. The QtTest macros return without a value on
// failure, so they cannot be used in a function that returns data.
QByteArray fixture(const QString& name)
{
    QFile file(fixtures.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Malformed JSON gives an empty object here and no error; the size check in fixtures_data catches
// that.
QJsonObject expectations()
{
    return QJsonDocument::fromJson(fixture(QStringLiteral("expected.json"))).object();
}

// An unknown name gives nullopt, and so does the empty string read from an absent "format" key. An
// error fixture without a format therefore expects detect to find nothing.
std::optional<BackupFormat> formatNamed(const QString& name)
{
    static const QHash<QString, BackupFormat> names = {
        {QStringLiteral("aegis"), BackupFormat::aegis},
        {QStringLiteral("twoFas"), BackupFormat::twoFas},
        {QStringLiteral("andOtp"), BackupFormat::andOtp},
        {QStringLiteral("freeOtpPlus"), BackupFormat::freeOtpPlus},
        {QStringLiteral("bitwarden"), BackupFormat::bitwarden},
        {QStringLiteral("enteAuth"), BackupFormat::enteAuth},
        {QStringLiteral("protonAuthenticator"), BackupFormat::protonAuthenticator},
        {QStringLiteral("authenticatorPro"), BackupFormat::authenticatorPro},
        {QStringLiteral("linkList"), BackupFormat::linkList},
    };
    // Tested with contains first, since value() on a missing key returns a default enum value that
    // could pass for a real format.
    return names.contains(name) ? std::optional(names.value(name)) : std::nullopt;
}

QString algorithmName(OtpAlgorithm algorithm)
{
    switch (algorithm) {
    case OtpAlgorithm::sha256:
        return QStringLiteral("sha256");
    case OtpAlgorithm::sha512:
        return QStringLiteral("sha512");
    // An algorithm without a case of its own is described as sha1, so a new enum value needs a
    // case here to be told apart.
    default:
        return QStringLiteral("sha1");
    }
}

// The fields a file states, in the fixture's words; the id and the time are the import's own.
QJsonObject described(const Account& account)
{
    // QJsonObject equality covers the whole key set: an entry in expected.json must state these
    // eight fields and no others, or the comparison fails even when the values agree. A hotp entry
    // may leave out the period, which comparable() fills in.
    return QJsonObject{
        {QStringLiteral("issuer"), account.issuer},
        {QStringLiteral("label"), account.label},
        {QStringLiteral("secret"), account.secret},
        {QStringLiteral("algorithm"), algorithmName(account.algorithm)},
        {QStringLiteral("digits"), account.digits},
        {QStringLiteral("period"), account.period},
        {QStringLiteral("type"), account.type == OtpType::hotp ? QStringLiteral("hotp")
                                 : account.type == OtpType::steam ? QStringLiteral("steam")
                                                                  : QStringLiteral("totp")},
        {QStringLiteral("counter"), account.counter},
    };
}

// Works on its own copy, so the row's data stays as loaded. The insert replaces any period the
// fixture states, which means a hotp account must come out of the import with 30.
QJsonObject comparable(QJsonObject expected)
{
    // A counter account has no period of its own.
    if (expected.value(QStringLiteral("type")).toString() == QStringLiteral("hotp"))
        expected.insert(QStringLiteral("period"), 30);
    return expected;
}

// A skipped entry's reason in the fixture's words.
QString reasonName(const SkippedEntry& entry)
{
    switch (entry.reason) {
    case SkippedEntry::Reason::foreignKind:
        // The entry's own detail names the foreign kind, lowered to match the fixture: a detail of
        // "mOTP" would become "motp".
        return entry.detail.toLower();
    case SkippedEntry::Reason::algorithm:
        return QStringLiteral("algorithm");
    case SkippedEntry::Reason::digits:
        return QStringLiteral("digits");
    case SkippedEntry::Reason::badBase32:
        return QStringLiteral("secret");
    case SkippedEntry::Reason::missingSecret:
        return QStringLiteral("noSecret");
    default:
        // A reason without a word here turns into its number, so a mismatch shows in the failure
        // message which reason it was.
        return QString::number(int(entry.reason));
    }
}

ImportError::Kind errorNamed(const QString& name)
{
    static const QHash<QString, ImportError::Kind> kinds = {
        {QStringLiteral("unsupported"), ImportError::unsupported},
        {QStringLiteral("decodeFailed"), ImportError::decodeFailed},
        {QStringLiteral("wrongPassword"), ImportError::wrongPassword},
        {QStringLiteral("wrongPasswordOrDamaged"), ImportError::wrongPasswordOrDamaged},
    };
    // A name outside the table gives -1, the value readError uses for a read that threw nothing,
    // so an error word in expected.json needs an entry above.
    return kinds.value(name, ImportError::Kind(-1));
}

// Drops what was read and reports just the kind of failure. Exceptions other than ImportError pass
// through to the caller. Without a password argument the read gets an empty one, which is how the
// tests ask for passwordRequired.
ImportError::Kind readError(const QByteArray& data, const QString& password = {})
{
    try {
        Backup::read(data, password);
    } catch (const ImportError& error) {
        return error.kind();
    }
    return ImportError::Kind(-1);
}

}  // namespace

// The class has no fields, and its tests share nothing but constant fixtures, so they can run
// alone or in any order.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    // Every fixture was written by an independent encoder (tests/fixtures/backup/make_fixtures.py)
    // from the formats' own documentation; expected.json says what each must yield.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject all = expectations();
        // Without this bound, an unreadable expected.json would add no rows and no fixture would
        // be checked.
        QVERIFY(all.size() >= 20);
        for (auto it = all.begin(); it != all.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value().toObject();
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QJsonObject, expected);
        const QByteArray data = fixture(file);

        // An entry with an "error" key describes a file that must fail even with the stated
        // password; the branch returns before the checks on accounts.
        if (expected.contains(QStringLiteral("error"))) {
            const QString error = expected.value(QStringLiteral("error")).toString();
            const QString password = expected.value(QStringLiteral("password")).toString();
            const ImportError::Kind kind = readError(data, password);
            QCOMPARE(kind, errorNamed(error));
            // Unsupported data must not be recognised at all. With the other errors the format is
            // still detected, and the failure comes later, in read.
            if (error == QStringLiteral("unsupported"))
                QVERIFY(!Backup::detect(data));
            else
                QCOMPARE(Backup::detect(data), formatNamed(expected.value(QStringLiteral("format")).toString()));
            return;
        }

        const auto format = formatNamed(expected.value(QStringLiteral("format")).toString());
        // Checked before the comparison, because an unknown name and a failed detection are both
        // nullopt and would compare equal. The dereferences below also rely on it.
        QVERIFY(format);
        QCOMPARE(Backup::detect(data), format);
        const bool encrypted = expected.value(QStringLiteral("encrypted")).toBool();
        // The chooser's filter offers the file: its format lists the ending it came with.
        const auto info = std::find_if(Backup::formats().begin(), Backup::formats().end(),
                                       [&](const BackupFormatInfo& candidate) { return candidate.format == *format; });
        QVERIFY(info != Backup::formats().end());
        // suffix() is the part after the last dot, without the dot, so the extensions must be
        // listed that way: "a.b.json" needs "json".
        QVERIFY2(info->extensions.contains(QFileInfo(file).suffix()), qPrintable(file));
        // Holds in one direction: an encrypted file needs a format that allows it, while a plain
        // file of such a format passes too.
        QVERIFY(!encrypted || info->mayBeEncrypted);
        QCOMPARE(Backup::isEncrypted(data), encrypted);
        const QString password = expected.value(QStringLiteral("password")).toString();
        if (encrypted) {
            QCOMPARE(readError(data), ImportError::passwordRequired);
            // Appending a character guarantees a password that differs from the right one. The
            // fixture names the kind of error wanted, as it is not the same for all formats.
            QCOMPARE(readError(data, password + QStringLiteral("x")),
                     errorNamed(expected.value(QStringLiteral("wrongPassword")).toString()));
        }

        const BackupContents contents = Backup::read(data, password);
        QCOMPARE(contents.format, *format);
        const QJsonArray accounts = expected.value(QStringLiteral("accounts")).toArray();
        // The sizes are compared first because a failed QCOMPARE leaves the test, which keeps the
        // index loop within both lists. Accounts are matched by position, so the import must keep
        // the order given in expected.json.
        QCOMPARE(contents.accounts.size(), accounts.size());
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            QCOMPARE(described(contents.accounts[i]), comparable(accounts[i].toObject()));
            QVERIFY(!contents.accounts[i].id.isNull());
        }
        // Each skipped entry is named by its issuer and label, with a reason after them.
        const QJsonArray skipped = expected.value(QStringLiteral("skipped")).toArray();
        QCOMPARE(contents.skipped.size(), skipped.size());
        for (qsizetype i = 0; i < skipped.size(); ++i) {
            const QJsonObject who = skipped[i].toObject();
            const QString line = contents.skipped[i];
            // An issuer or label the fixture leaves out reads as an empty string, which any line
            // contains, so just the stated parts are checked.
            QVERIFY2(line.contains(who.value(QStringLiteral("issuer")).toString())
                         && line.contains(who.value(QStringLiteral("label")).toString()),
                     qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("：")) && !line.endsWith(QStringLiteral("：")), qPrintable(line));
            // The worded list is the structured one in words, entry for entry.
            QCOMPARE(contents.skippedEntries.size(), contents.skipped.size());
            QCOMPARE(line, contents.skippedEntries[i].text());
            QCOMPARE(reasonName(contents.skippedEntries[i]), who.value(QStringLiteral("reason")).toString());
        }
    }

    void notBackups_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random JSON object") << QByteArray(R"({"hello":[1,2]})");
        QTest::newRow("JSON array of numbers") << QByteArray("[1,2,3]");
        // A link on the second line does not make prose a link list. The linkList row that
        // tolerates an unreadable line begins with a link.
        QTest::newRow("prose") << QByteArray("Dear diary,\notpauth://totp/x?secret=JBSWY3DP\n");
        // The length is explicit because the data holds zero bytes; without it the array would end
        // before the first one, after 8 of its 33 bytes.
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde", 33);
        QTest::newRow("PDF") << QByteArray("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
        QTest::newRow("too short to be sealed") << QByteArray("\x01\x02\x03\xff", 4);
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // The encoder returns a lazy proxy; the cast runs it and gives the QByteArray that the
        // column's type demands.
        QTest::newRow("UTF-16 text") << QByteArray(utf16(QStringLiteral("备忘：银行的恢复码放在抽屉里。Notes, nothing more.")));
        // Must be refused as unsupported, not answered with a request for a password.
        QTest::newRow("password-protected Bitwarden")
            << QByteArray(R"({"encrypted":true,"passwordProtected":true,"salt":"x","data":"2.a|b|c","items":[]})");
    }
    void notBackups()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!Backup::detect(data));
        QCOMPARE(readError(data), ImportError::unsupported);
        // For unrecognised data isEncrypted throws and does not answer false, so a caller has to
        // detect the format first or catch the error.
        QVERIFY_THROWS_EXCEPTION(ImportError, Backup::isEncrypted(data));
    }

    // One entry a format, named as the sheet names it.
    void formatsAreListedOnce()
    {
        QList<BackupFormat> seen;
        QStringList names;
        for (const BackupFormatInfo& info : Backup::formats()) {
            QVERIFY(!seen.contains(info.format));
            seen.append(info.format);
            QCOMPARE(Backup::formatName(info.format), info.name);
            QVERIFY(!info.extensions.isEmpty());
            names.append(info.name);
        }
        // Compares the order as well as the names. The extra parentheses keep the commas in the
        // braces from being taken as separators of macro arguments.
        QCOMPARE(names, (QStringList{QStringLiteral("Aegis"), QStringLiteral("2FAS"), QStringLiteral("andOTP"),
                                     QStringLiteral("FreeOTP+"), QStringLiteral("Bitwarden"), QStringLiteral("Ente Auth"),
                                     QStringLiteral("Proton Authenticator"), QStringLiteral("Authenticator Pro"),
                                     QStringLiteral("otpauth 链接")}));
    }

    void oversizedFileIsRefused()
    {
        // A valid link padded with spaces, so size is the one reason to refuse it: 41 bytes of
        // link and newline on top of maxFileSize.
        QByteArray data("otpauth://totp/a?secret=JBFHX9CSUMMI2IFV\n");
        data.append(QByteArray(Backup::maxFileSize, ' '));
        QVERIFY(!Backup::detect(data));
        QCOMPARE(readError(data), ImportError::unsupported);
    }

    // The link rules decide names and defaults; what codes cannot be computed for is named.
    void linkList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("blank lines and spaces around")
            << QStringLiteral("\n  otpauth://totp/A:one?secret=JBFHX9CSUMMI2IFV  \r\n\n\totpauth://hotp/B:two?secret=jbsw%20y3dp&counter=7\n")
            << QStringList{QStringLiteral("one"), QStringLiteral("two")} << QStringList();
        // Five lines fail, each for a different reason, and the sixth is still read. A period of 0
        // is reported, not replaced by a default.
        QTest::newRow("what codes cannot produce")
            << QStringLiteral("otpauth://totp/Md5Co:m?secret=JBSWY3DP&algorithm=MD5\n"
                              "otpauth://totp/Ten:t?secret=JBSWY3DP&digits=10\n"
                              "otpauth://motp/Motp:mo?secret=JBSWY3DP\n"
                              "otpauth://steam/Steam:bad?secret=JBSW1\n"
                              "otpauth://totp/Zero:z?secret=JBSWY3DP&period=0\n"
                              "otpauth://totp/Ok:fine?secret=JBSWY3DP&algorithm=sha256\n")
            << QStringList{QStringLiteral("fine")}
            << QStringList{QStringLiteral("Md5Co (m)：不支持 MD5 算法"), QStringLiteral("Ten (t)：不支持 10 位验证码"),
                           QStringLiteral("Motp (mo)：不支持 mOTP 验证码"),
                           QStringLiteral("Steam (bad)：secret 不是合法的 Base32"), QStringLiteral("Zero (z)：周期无效（0 秒）")};
        QTest::newRow("one unreadable line does not sink the file")
            << QStringLiteral("otpauth://totp/A:one?secret=JBSWY3DP\nnot a link\notpauth://totp/C:three?secret=1111\n"
                              "otpauth://totp/D:four?secret=KRSXG5CT\n")
            << QStringList{QStringLiteral("one"), QStringLiteral("four")}
            << QStringList{QStringLiteral("第 2 行：无法识别的格式"), QStringLiteral("C (three)：secret 不是合法的 Base32")};
    }
    void linkList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, skipped);
        const BackupContents contents = Backup::read(text.toUtf8());
        QCOMPARE(contents.format, BackupFormat::linkList);
        QStringList read;
        for (const Account& account : contents.accounts)
            read.append(account.label);
        QCOMPARE(read, labels);
        QCOMPARE(contents.skipped, skipped);
    }

    // Whatever a file states beside the mark, a Steam entry computes Steam's codes.
    void steamLinesTakeSteamsParameters()
    {
        // The mark comes in two forms: the link's type, here in capitals, and encoder=steam on a
        // totp link. The stated 6 digits, 60 seconds and SHA256 give way to 5, 30 and SHA-1. MD5,
        // which gets an ordinary totp line skipped in linkList, is overridden too.
        const BackupContents contents =
            Backup::read("otpauth://STEAM/Steam:a?secret=JBSWY3DP&digits=6&period=60&algorithm=SHA256\n"
                         "otpauth://totp/Valve:b?secret=jbsw%20y3dp&encoder=steam&algorithm=MD5\n");
        QCOMPARE(contents.skipped, QStringList());
        QCOMPARE(contents.accounts.size(), 2);
        for (const Account& account : contents.accounts) {
            QCOMPARE(account.type, OtpType::steam);
            QCOMPARE(account.digits, 5);
            QCOMPARE(account.period, 30);
            QCOMPARE(account.algorithm, OtpAlgorithm::sha1);
            // Both spellings end up the same: "jbsw%20y3dp" is percent-decoded, loses its space
            // and is put in capitals.
            QCOMPARE(account.secret, QStringLiteral("JBSWY3DP"));
        }
        // The mark changes how codes are computed, not the issuer, which still comes from the
        // link.
        QCOMPARE(contents.accounts[1].issuer, QStringLiteral("Valve"));
    }

    void linkListKeepsLinkRules()
    {
        const BackupContents contents =
            Backup::read("otpauth://hotp/Bank:bob?secret=gezd%20gnbv&counter=7&issuer=Bank\n"
                         "otpauth://totp/Example:carol?secret=JBSWY3DP&issuer=Example&digits=8&period=60\n");
        QCOMPARE(contents.accounts.size(), 2);
        const Account& hotp = contents.accounts[0];
        QCOMPARE(hotp.type, OtpType::hotp);
        QCOMPARE(hotp.counter, 7);
        QCOMPARE(hotp.secret, QStringLiteral("GEZDGNBV"));
        QCOMPARE(hotp.issuer, QStringLiteral("Bank"));
        const Account& totp = contents.accounts[1];
        // The issuer prefix is cut from the label: "Example:carol" becomes "carol".
        QCOMPARE(totp.label, QStringLiteral("carol"));
        // Unlike on a Steam entry, the stated digits and period are kept.
        QCOMPARE(totp.digits, 8);
        QCOMPARE(totp.period, 60);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
