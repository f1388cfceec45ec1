/*
 * Feeds migration links, key links and hand-typed entries to OtpImport and compares the accounts
 * that come back, flattened to text by describe(). Each _data slot builds a table of named rows,
 * and QTest runs the slot of the same name once per row, which fetches its values by column name.
 * The protobuf payloads are assembled field by field with the ProtoWriter helpers, so a row can
 * hold cut, repeated or unknown fields. Failures are expected as ImportError and checked by kind,
 * message or both. Where accounts are compared in full, checkFresh() also looks at the id and
 * creation time, which describe() leaves out.
 */
#include "../support/ProtoWriter.h"

#include <KeldrinCore/OtpImport.h>

#include <QTest>

using namespace KeldrinCore;
using namespace ProtoWriter;

namespace {

// issuer|label|secret|algorithm|digits|period|type|counter: one line per account reads well in a failure.
QString describe(const Account& a)
{
    // The three texts go in through one arg() call, so a place marker inside one of them is not
    // filled with another. The enums are printed as numbers: algorithm 1 is SHA-1, 2 SHA-256, 3
    // SHA-512 and 4 MD5; type 1 is counter-based, 2 time-based and 3 Steam.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(a.issuer, a.label, a.secret)
        .arg(int(a.algorithm))
        .arg(a.digits)
        .arg(a.period)
        .arg(int(a.type))
        .arg(a.counter);
}

// Keeps the order of the accounts, so comparing two lists also checks the order in which entries
// were read. No accounts give an empty list.
QStringList describe(const QList<Account>& accounts)
{
    QStringList lines;
    for (const Account& account : accounts)
        lines << describe(account);
    return lines;
}

// Checks what describe() cannot pin to a fixed text: ids and creation times differ on every run.
// An empty list passes. QVERIFY and QCOMPARE return from this helper alone, so after a failure
// here the calling slot still runs on, though the test is marked as failed.
void checkFresh(const QList<Account>& accounts)
{
    const double now = Date::now().timeIntervalSinceReferenceDate;
    QSet<QUuid> ids;
    for (const Account& account : accounts) {
        QVERIFY(!account.id.isNull());
        ids.insert(account.id);
        // One minute of slack keeps a slow run from failing, while a default or copied-in date
        // would still be noticed.
        QVERIFY(qAbs(account.createdAt.timeIntervalSinceReferenceDate - now) < 60);
    }
    // The set folds equal ids together, so a smaller count than the number of accounts means that
    // two accounts share an id.
    QCOMPARE(ids.size(), accounts.size());
}

// Upper-case Base32 without blanks or padding, which the importer hands back unchanged. Expected
// lines can therefore reuse the same constant that went into the link.
const QString secret = QStringLiteral("JBFHX9CSUMMI2IFV");

QString otpauth(const QString& rest) { return QStringLiteral("otpauth://") + rest; }

}  // namespace

// Lets an optional batch be a column of test data, which QTest stores by metatype. It stands
// outside the unnamed namespace because the macro specialises a template of Qt's global namespace.
Q_DECLARE_METATYPE(std::optional<BatchInfo>)

class TestOtpImport : public QObject {
    Q_OBJECT

private slots:
    // Rows for migration(). In the payload, field 1 is an entry, field 3 the batch size and field
    // 4 the batch index. An Entry with nothing overridden comes back as
    // "Example|alice|MFRGG|1|6|30|2|0", so each row names just the fields it changes. MFRGG is
    // Base32 for the bytes "abc".
    void migration_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<std::optional<BatchInfo>>("batch");
        // Has the exact type of the column. A bare std::nullopt would be streamed as another type,
        // which QTest rejects.
        const std::optional<BatchInfo> none;

        QTest::newRow("empty payload") << QByteArray() << QStringList() << none;
        // With an issuer field present the name is taken whole, even if it starts with that
        // issuer. The next row shows the other case: an empty issuer makes the text before the
        // colon the issuer and the rest the label.
        QTest::newRow("name keeps issuer prefix when issuer given")
            << bytesField(1, Entry{.name = "Example:alice"}.encode()) << QStringList{"Example|Example:alice|MFRGG|1|6|30|2|0"} << none;
        QTest::newRow("name split when issuer empty")
            << bytesField(1, Entry{.name = "Example:alice", .issuer = ""}.encode()) << QStringList{"Example|alice|MFRGG|1|6|30|2|0"} << none;
        // ":a:b" splits into an empty issuer and the label "a:b"; the second colon stays in the
        // label.
        QTest::newRow("split at first colon only")
            << bytesField(1, Entry{.name = ":a:b", .issuer = QByteArray()}.encode()) << QStringList{"|a:b|MFRGG|1|6|30|2|0"} << none;
        QTest::newRow("empty name takes issuer")
            << bytesField(1, Entry{.name = ""}.encode()) << QStringList{"Example|Example|MFRGG|1|6|30|2|0"} << none;
        // Bytes that are not valid UTF-8 give an empty label instead of replacement characters,
        // and the account is still kept for its secret.
        QTest::newRow("name not UTF-8")
            << bytesField(1, Entry{.name = "\xff\xfe", .issuer = ""}.encode()) << QStringList{"||MFRGG|1|6|30|2|0"} << none;
        // The digits field is a code, not a count: 2 means eight digits. The rows below show that
        // 0, 3 and a missing field all give six.
        QTest::newRow("codes: sha256, 8 digits, hotp with counter")
            << bytesField(1, Entry{.algorithm = 2, .digits = 2, .type = 1, .counter = 7}.encode())
            << QStringList{"Example|alice|MFRGG|2|8|30|1|7"} << none;
        QTest::newRow("codes: sha512, digits 3, type 0")
            << bytesField(1, Entry{.algorithm = 3, .digits = 3, .type = 0}.encode()) << QStringList{"Example|alice|MFRGG|3|6|30|0|0"} << none;
        // An unknown type such as 5 becomes time-based, as does a missing one, while an explicit 0
        // stays 0 in the row above. Algorithms work the other way: unknown and missing both become
        // 0.
        QTest::newRow("codes: md5, digits 0, type 5")
            << bytesField(1, Entry{.algorithm = 4, .digits = 0, .type = 5}.encode()) << QStringList{"Example|alice|MFRGG|4|6|30|2|0"} << none;
        QTest::newRow("codes: algorithm 0, no digits, no type")
            << bytesField(1, Entry{.algorithm = 0, .digits = -1, .type = -1}.encode()) << QStringList{"Example|alice|MFRGG|0|6|30|2|0"} << none;
        QTest::newRow("codes: algorithm 7, none given")
            << bytesField(1, Entry{.algorithm = 7}.encode()) + bytesField(1, Entry{.algorithm = -1}.encode())
            << QStringList{"Example|alice|MFRGG|0|6|30|2|0", "Example|alice|MFRGG|0|6|30|2|0"} << none;
        // The counter is carried over even though a time-based account has no use for it. Key
        // links differ: there a time-based account ignores the counter parameter and gets 0.
        QTest::newRow("counter kept on time-based entry")
            << bytesField(1, Entry{.counter = 99}.encode()) << QStringList{"Example|alice|MFRGG|1|6|30|2|99"} << none;
        // An entry without secret bytes is left out and does not fail the import. Four entries go
        // in here, and bob alone comes out.
        QTest::newRow("entries without secret dropped")
            << bytesField(1, Entry{.secret = QByteArray()}.encode()) + bytesField(1, Entry{.secret = ""}.encode())
                   + bytesField(1, QByteArray()) + bytesField(1, Entry{.name = "bob"}.encode())
            << QStringList{"Example|bob|MFRGG|1|6|30|2|0"} << none;
        // As usual in protobuf, the last value of a repeated single field counts. The secret
        // becomes the bytes 01 02, which are AEBA in Base32, the name becomes carol and the
        // algorithm 2, while the untouched issuer stays.
        QTest::newRow("later field replaces earlier")
            << bytesField(1, Entry{}.encode() + bytesField(1, "\x01\x02") + bytesField(2, "carol") + varintField(4, 2))
            << QStringList{"Example|carol|AEBA|2|6|30|2|0"} << none;
        // The arguments are size, index and id. The index counts from zero, so index 1 is the
        // second code of three.
        QTest::newRow("batch of three, second code")
            << bytesField(1, Entry{}.encode()) + batch(3, 1, 42) << QStringList{"Example|alice|MFRGG|1|6|30|2|0"}
            << std::optional(BatchInfo{3, 1, 42});
        // A batch of size one is reported as no batch at all, since there is no further code to
        // scan. The batch fields also stand before the entry here, so their place in the payload
        // does not matter.
        QTest::newRow("batch of one")
            << batch(1, 0, 42) + bytesField(1, Entry{}.encode()) << QStringList{"Example|alice|MFRGG|1|6|30|2|0"} << none;
        // Wire type 2 would normally announce a length and wire type 5 four raw bytes. For these
        // two fields the parser reads a varint regardless, giving size 2 and index 1; the id is
        // absent and becomes 0.
        QTest::newRow("batch fields read as varints whatever the wire type")
            << tag(3, 2) + varint(2) + tag(4, 5) + varint(1) << QStringList() << std::optional(BatchInfo{2, 1, 0});
        // Covers wire types 0 to 7. Type 1 must skip eight bytes, type 5 four and type 2 its
        // stated length, while 3, 4, 6 and 7 carry nothing to skip. A wrong step would misread
        // what follows, so an entry and a batch come last. The entry has unknown fields of its own
        // ahead of its known ones.
        QTest::newRow("unknown fields of every wire type stepped over")
            << varintField(9, 300) + tag(10, 1) + QByteArray(8, 'x') + bytesField(11, "skip me") + tag(12, 3) + tag(12, 4)
                   + tag(13, 5) + QByteArray(4, 'y') + tag(14, 6) + tag(14, 7)
                   + bytesField(1, varintField(99, 1) + tag(98, 3) + tag(97, 1) + QByteArray(8, 'z') + Entry{}.encode())
                   + batch(2, 1, 5)
            << QStringList{"Example|alice|MFRGG|1|6|30|2|0"} << std::optional(BatchInfo{2, 1, 5});
        // The cut entry's own bytes are then read as fields of the outer message, so an
        // entry nested inside it surfaces.
        QTest::newRow("cut inside an entry")
            << bytesField(1, Entry{.name = "first"}.encode()) + tag(1, 2) + varint(200)
                   + bytesField(1, Entry{.name = "nested"}.encode())
            << QStringList{"Example|first|MFRGG|1|6|30|2|0", "Example|nested|MFRGG|1|6|30|2|0"} << none;
        // The secret claims 50 bytes where 3 are left, so it counts as missing and the entry is
        // dropped. The damage stays inside that entry, whose own length was right, and the next
        // one is read as usual.
        QTest::newRow("secret longer than its entry")
            << bytesField(1, tag(1, 2) + varint(50) + "abc") + bytesField(1, Entry{.name = "ok"}.encode())
            << QStringList{"Example|ok|MFRGG|1|6|30|2|0"} << none;
        // The lone 0x80 promises another length byte that never comes. This second, unreadable
        // secret still replaces the good one before it, so the entry ends up without a secret and
        // is dropped.
        QTest::newRow("secret length cut by the end of the entry")
            << bytesField(1, Entry{}.encode() + tag(1, 2) + "\x80") << QStringList() << none;
        // A name claiming 40 bytes with 2 left turns out empty. Unlike a broken secret this does
        // not cost the account, because the secret was read before it.
        QTest::newRow("name longer than its entry is empty")
            << bytesField(1, Entry{.name = QByteArray(), .issuer = QByteArray()}.encode() + tag(2, 2) + varint(40) + "ab")
            << QStringList{"||MFRGG|1|6|30|2|0"} << none;
        // Every 0x80 byte says that more follows, and a varint has at most ten bytes. A tag that
        // cannot be read leaves no way to find the next field, so reading stops: the entry before
        // it is kept and the one after it is never seen.
        QTest::newRow("ten-byte tag ends reading")
            << bytesField(1, Entry{}.encode()) + QByteArray(10, '\x80') + bytesField(1, Entry{.name = "lost"}.encode())
            << QStringList{"Example|alice|MFRGG|1|6|30|2|0"} << none;
        // Nine 0xff bytes and a final 0x01 encode 2^64 - 1, which does not fit a qint64. The
        // counter becomes 0 rather than wrapping to -1.
        QTest::newRow("counter of 2^63 or more is unreadable")
            << bytesField(1, Entry{.type = 1}.encode() + tag(7, 0) + QByteArray(9, '\xff') + "\x01")
            << QStringList{"Example|alice|MFRGG|1|6|30|1|0"} << none;
        QTest::newRow("largest counter")
            << bytesField(1, Entry{.type = 1, .counter = std::numeric_limits<qint64>::max()}.encode())
            << QStringList{"Example|alice|MFRGG|1|6|30|1|9223372036854775807"} << none;
        // The second size field is cut off and overrides the 3 before it. The size falls back to
        // 1, and a batch of one is reported as none.
        QTest::newRow("unreadable batch size falls back to one")
            << batch(3, 1, 1) + tag(3, 0) + "\x80" << QStringList() << none;
        // A length of 2^62 reaches far past the end. Reading goes on directly behind the length
        // and not behind the claimed bytes, which is why the entry "after" is still found.
        QTest::newRow("huge length of an unknown field")
            << bytesField(1, Entry{}.encode()) + tag(15, 2) + varint(quint64(1) << 62) + bytesField(1, Entry{.name = "after"}.encode())
            << QStringList{"Example|alice|MFRGG|1|6|30|2|0", "Example|after|MFRGG|1|6|30|2|0"} << none;
    }
    void migration()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, accounts);
        QFETCH(std::optional<BatchInfo>, batch);
        const MigrationResult result = OtpImport::parse(migrationLink(payload));
        QCOMPARE(describe(result.accounts), accounts);
        // Must come before the block below: QCOMPARE returns on a mismatch, so result.batch is
        // known to hold a value when it is dereferenced there.
        QCOMPARE(result.batch.has_value(), batch.has_value());
        if (batch) {
            QCOMPARE(result.batch->size, batch->size);
            QCOMPARE(result.batch->index, batch->index);
            QCOMPARE(result.batch->id, batch->id);
            // The index for display counts from one: stored index 1 is shown as 2.
            QCOMPARE(result.batch->displayIndex(), batch->index + 1);
        }
        checkFresh(result.accounts);
    }

    void migrationLinkForms_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("accounts");
        // Secret bytes 0xfb 0xff give "+/" and "=" in Base64.
        const QByteArray payload = bytesField(1, Entry{.secret = "\xfb\xff\xbf"}.encode());
        const QString base64 = QString::fromLatin1(payload.toBase64());
        // Guards the premise of the rows below. If the payload had neither character, the raw link
        // would look like the encoded one in that respect and prove nothing about a bare plus or
        // slash. On failure the slot returns before adding a row.
        QVERIFY(base64.contains(u'+') || base64.contains(u'/'));
        QTest::newRow("percent-encoded") << migrationLink(payload) << 1;
        // A plus sign in the query must not be turned into a blank, or the Base64 would no longer
        // decode.
        QTest::newRow("raw plus, slash and padding") << QStringLiteral("otpauth-migration://offline?data=") + base64 << 1;
        QTest::newRow("first data item wins") << QStringLiteral("otpauth-migration://offline?x=1&data=") + base64 + QStringLiteral("&data=AAAA") << 1;
        // "data=" is a valid, empty payload and gives no accounts. In errors_data(), "data"
        // without the equals sign fails to decode.
        QTest::newRow("empty data") << QStringLiteral("otpauth-migration://offline?data=") << 0;
        QTest::newRow("other host and path ignored") << QStringLiteral("otpauth-migration://elsewhere/x?data=") + base64 << 1;
        QTest::newRow("blanks around") << QStringLiteral("\n  otpauth-migration://offline?data=") + base64 + QStringLiteral(" \r\n") << 1;
    }
    void migrationLinkForms()
    {
        QFETCH(QString, link);
        QFETCH(int, accounts);
        const MigrationResult result = OtpImport::parse(link);
        QCOMPARE(result.accounts.size(), accounts);
        // Calling first() on an empty list is not allowed, so the row with empty data skips this
        // check. The bytes fb ff bf are 7P736 in Base32.
        if (accounts)
            QCOMPARE(result.accounts.first().secret, QStringLiteral("7P736"));
        QVERIFY(!result.batch);
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("account");
        const QString s = QStringLiteral("secret=") + secret;
        // What a link gets when it states nothing but a secret: SHA-1, six digits, 30 seconds,
        // time-based, counter 0.
        const QString base = QStringLiteral("|1|6|30|2|0");
        QTest::newRow("issuer from path") << otpauth(QStringLiteral("totp/Example:alice?") + s) << QStringLiteral("Example|alice|") + secret + base;
        // A prefix is cut from the label when it equals the issuer parameter or when that
        // parameter is absent. Here the two differ, so the parameter becomes the issuer and the
        // label keeps "Example:alice" whole.
        QTest::newRow("issuer parameter differs") << otpauth(QStringLiteral("totp/Example:alice?issuer=Other&") + s) << QStringLiteral("Other|Example:alice|") + secret + base;
        QTest::newRow("issuer parameter matches") << otpauth(QStringLiteral("totp/Example:alice?issuer=Example&") + s) << QStringLiteral("Example|alice|") + secret + base;
        QTest::newRow("blank after colon kept") << otpauth(QStringLiteral("totp/Example:%20alice?") + s) << QStringLiteral("Example| alice|") + secret + base;
        // An empty label falls back to the issuer. With neither given, both stay empty, as the
        // next row shows.
        QTest::newRow("nothing after colon") << otpauth(QStringLiteral("totp/Example:?") + s) << QStringLiteral("Example|Example|") + secret + base;
        QTest::newRow("no path, no issuer") << otpauth(QStringLiteral("totp?") + s) << QStringLiteral("||") + secret + base;
        QTest::newRow("issuer parameter, no path") << otpauth(QStringLiteral("totp?issuer=Acme&") + s) << QStringLiteral("Acme|Acme|") + secret + base;
        // "%2541" decodes to "%41" and that again to "A". In the row below, "100%25" becomes
        // "100%", whose percent sign has no hex digits behind it and survives the second pass.
        QTest::newRow("path decoded twice") << otpauth(QStringLiteral("totp/%2541?") + s) << QStringLiteral("|A|") + secret + base;
        QTest::newRow("lone percent after decoding stays") << otpauth(QStringLiteral("totp/100%25?") + s) << QStringLiteral("|100%|") + secret + base;
        QTest::newRow("UTF-8 path") << otpauth(QStringLiteral("totp/%E8%85%BE%E8%AE%AF:%E5%B0%8F%E6%98%8E?") + s) << QStringLiteral("腾讯|小明|") + secret + base;
        QTest::newRow("plus stays plus") << otpauth(QStringLiteral("totp/a+b?issuer=A+B&") + s) << QStringLiteral("A+B|a+b|") + secret + base;
        // Builds the expected line for a counter-based account labelled x; the type is 1 and the
        // counter is the part that varies.
        const auto hotp = [&](qint64 counter) { return QStringLiteral("|x|") + secret + QStringLiteral("|1|6|30|1|%1").arg(counter); };
        QTest::newRow("hotp starts at its counter") << otpauth(QStringLiteral("hotp/x?counter=42&") + s) << hotp(42);
        QTest::newRow("hotp counter with plus sign") << otpauth(QStringLiteral("hotp/x?counter=%2B7&") + s) << hotp(7);
        QTest::newRow("hotp largest counter") << otpauth(QStringLiteral("hotp/x?counter=9223372036854775807&") + s) << hotp(std::numeric_limits<qint64>::max());
        QTest::newRow("hotp negative counter is 0") << otpauth(QStringLiteral("hotp/x?counter=-3&") + s) << hotp(0);
        // One more than the largest qint64 in the row two above. It becomes 0 and is not clamped
        // to the maximum.
        QTest::newRow("hotp counter beyond 64 bits is 0") << otpauth(QStringLiteral("hotp/x?counter=9223372036854775808&") + s) << hotp(0);
        QTest::newRow("hotp unreadable counter is 0") << otpauth(QStringLiteral("hotp/x?counter=4x&") + s) << hotp(0);
        // The first item counts even when its value is empty; the 9 behind it is not used as a
        // fallback.
        QTest::newRow("hotp first counter item wins") << otpauth(QStringLiteral("hotp/x?counter=&counter=9&") + s) << hotp(0);
        QTest::newRow("hotp without counter") << otpauth(QStringLiteral("hotp/x?") + s) << hotp(0);
        QTest::newRow("totp ignores a counter") << otpauth(QStringLiteral("totp/x?counter=42&") + s) << QStringLiteral("|x|") + secret + base;
        // Hosts are compared case-sensitively, and whatever is not recognised is treated as
        // time-based rather than refused.
        QTest::newRow("HOTP in capitals is time-based") << otpauth(QStringLiteral("HOTP/x?") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("unknown host is time-based") << otpauth(QStringLiteral("other/x?") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("no host") << otpauth(QStringLiteral("/x?") + s) << QStringLiteral("|x|") + secret + base;
        // Blanks are removed and letters raised to upper case before the secret is stored.
        QTest::newRow("lower-case secret with blanks") << otpauth(QStringLiteral("totp/x?secret=jbsw%20y3dp")) << QStringLiteral("|x|JBSWY3DP") + base;
        // The first equals sign separates name and value, so the secret is "====". It is not empty
        // and passes the Base32 check, hence no error.
        QTest::newRow("secret of padding only") << otpauth(QStringLiteral("totp/x?secret=====")) << QStringLiteral("|x|====") + base;
        QTest::newRow("sha512 in lower case") << otpauth(QStringLiteral("totp/x?algorithm=sha512&") + s) << QStringLiteral("|x|") + secret + QStringLiteral("|3|6|30|2|0");
        QTest::newRow("SHA256") << otpauth(QStringLiteral("totp/x?algorithm=SHA256&") + s) << QStringLiteral("|x|") + secret + QStringLiteral("|2|6|30|2|0");
        QTest::newRow("MD5") << otpauth(QStringLiteral("totp/x?algorithm=Md5&") + s) << QStringLiteral("|x|") + secret + QStringLiteral("|4|6|30|2|0");
        QTest::newRow("unknown algorithm is SHA-1") << otpauth(QStringLiteral("totp/x?algorithm=SHA3&") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("digits as letters") << otpauth(QStringLiteral("totp/x?digits=six&") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("digits +8, period 60") << otpauth(QStringLiteral("totp/x?digits=%2B8&period=60&") + s) << QStringLiteral("|x|") + secret + QStringLiteral("|1|8|60|2|0");
        // Numbers that can be read are taken as they are, without a range check. Text that is no
        // integer gives the defaults instead: "six", an empty value, "8" with a blank or line
        // break behind it, or a value too large for 64 bits.
        QTest::newRow("digits 0, period -5") << otpauth(QStringLiteral("totp/x?digits=0&period=-5&") + s) << QStringLiteral("|x|") + secret + QStringLiteral("|1|0|-5|2|0");
        QTest::newRow("empty period, digits with blank") << otpauth(QStringLiteral("totp/x?period=&digits=8%20&") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("digits with a line break") << otpauth(QStringLiteral("totp/x?digits=8%0A&") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("digits beyond 64 bits") << otpauth(QStringLiteral("totp/x?digits=99999999999999999999&") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("first item of a name wins") << otpauth(QStringLiteral("totp/x?digits=8&digits=7&") + s) << QStringLiteral("|x|") + secret + QStringLiteral("|1|8|30|2|0");
        QTest::newRow("parameter names are case-sensitive") << otpauth(QStringLiteral("totp/x?Digits=8&") + s) << QStringLiteral("|x|") + secret + base;
        // Steam takes its own digits, period and hash; an issuer it lacks is Steam.
        const QString steam = QStringLiteral("|1|5|30|3|0");
        QTest::newRow("steam host") << otpauth(QStringLiteral("steam/Steam:gamer?") + s) << QStringLiteral("Steam|gamer|") + secret + steam;
        // A stated issuer is kept, while the stated digits, period, algorithm and counter all give
        // way to 5, 30, SHA-1 and 0.
        QTest::newRow("steam host overrides stated parameters")
            << otpauth(QStringLiteral("steam/Valve:gamer?digits=6&period=60&algorithm=SHA256&counter=4&") + s)
            << QStringLiteral("Valve|gamer|") + secret + steam;
        QTest::newRow("steam host without issuer") << otpauth(QStringLiteral("steam/gamer?") + s) << QStringLiteral("Steam|gamer|") + secret + steam;
        QTest::newRow("steam host, nothing named") << otpauth(QStringLiteral("steam?") + s) << QStringLiteral("Steam|Steam|") + secret + steam;
        // A time-based link may also ask for Steam through its encoder parameter. Two rows further
        // down, the same parameter on a counter-based link has no effect.
        QTest::newRow("totp with encoder=steam") << otpauth(QStringLiteral("totp/Steam:gamer?digits=5&encoder=steam&") + s)
                                                 << QStringLiteral("Steam|gamer|") + secret + steam;
        QTest::newRow("other encoder stays totp") << otpauth(QStringLiteral("totp/x?encoder=other&") + s) << QStringLiteral("|x|") + secret + base;
        QTest::newRow("hotp ignores encoder=steam") << otpauth(QStringLiteral("hotp/x?encoder=steam&") + s) << hotp(0);
        // Text behind "#" belongs to the fragment and not to the query, so digits stay at six.
        QTest::newRow("fragment ignored") << otpauth(QStringLiteral("totp/x?") + s + QStringLiteral("#digits=8")) << QStringLiteral("|x|") + secret + base;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, account);
        const MigrationResult result = OtpImport::parse(link);
        QCOMPARE(describe(result.accounts), QStringList{account});
        QVERIFY(!result.batch);
        // The parser for a single key link must agree with the general entry point, which picks
        // the parser by the link's form.
        QCOMPARE(describe(OtpImport::parseOtpAuth(link)), account);
        checkFresh(result.accounts);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Kinds are held as int so that they can be a column without registering the enum;
        // errors() casts the caught kind the same way.
        const int unsupported = ImportError::unsupported;
        const int missing = ImportError::missingSecret;
        const int bad = ImportError::badBase32;
        const int decode = ImportError::decodeFailed;
        const QString unsupportedText = QStringLiteral("无法识别的格式");
        const QString missingText = QStringLiteral("缺少 secret");
        const QString badText = QStringLiteral("secret 不是合法的 Base32");
        const QString decodeText = QStringLiteral("二维码数据解析失败");
        QTest::newRow("scheme in capitals") << QStringLiteral("OTPAUTH://totp/x?secret=") + secret << unsupported << unsupportedText;
        QTest::newRow("plain text") << QStringLiteral("hello") << unsupported << unsupportedText;
        QTest::newRow("empty") << QString() << unsupported << unsupportedText;
        QTest::newRow("broken escape") << otpauth(QStringLiteral("totp/a%zz?secret=") + secret) << unsupported << unsupportedText;
        QTest::newRow("control character") << otpauth(QStringLiteral("totp/a\tb?secret=") + secret) << unsupported << unsupportedText;
        // This link has both a bad port and no secret. Getting "unsupported" shows that the URL is
        // checked before its parameters.
        QTest::newRow("bad port, before the secret check") << otpauth(QStringLiteral("totp:x/a")) << unsupported << unsupportedText;
        QTest::newRow("no secret") << otpauth(QStringLiteral("totp/x?issuer=a")) << missing << missingText;
        QTest::newRow("empty secret") << otpauth(QStringLiteral("totp/x?secret=")) << missing << missingText;
        // The first secret item has no value, and that decides the outcome although a good one
        // follows.
        QTest::newRow("secret without value first") << otpauth(QStringLiteral("totp/x?secret&secret=") + secret) << missing << missingText;
        QTest::newRow("digit 1 in secret") << otpauth(QStringLiteral("totp/x?secret=JBSW1")) << bad << badText;
        QTest::newRow("steam, secret not Base32") << otpauth(QStringLiteral("steam/Steam:x?secret=JBSW1")) << bad << badText;
        QTest::newRow("steam, no secret") << otpauth(QStringLiteral("totp/x?encoder=steam")) << missing << missingText;
        QTest::newRow("no data") << QStringLiteral("otpauth-migration://offline?x=AAAA") << decode << decodeText;
        QTest::newRow("data without value") << QStringLiteral("otpauth-migration://offline?data") << decode << decodeText;
        // Base64 must come in full groups of four characters. This and the rows below expect
        // strict decoding: blanks, line breaks, the URL-safe characters and padding in the middle
        // are refused, not skipped.
        QTest::newRow("missing padding") << QStringLiteral("otpauth-migration://offline?data=AAA") << decode << decodeText;
        QTest::newRow("blank in Base64") << QStringLiteral("otpauth-migration://offline?data=AA%20A") << decode << decodeText;
        QTest::newRow("line break after Base64") << QStringLiteral("otpauth-migration://offline?data=AAAA%0A") << decode << decodeText;
        QTest::newRow("URL-safe alphabet") << QStringLiteral("otpauth-migration://offline?data=-_-_") << decode << decodeText;
        QTest::newRow("padding inside") << QStringLiteral("otpauth-migration://offline?data=AA==AAAA") << decode << decodeText;
        // A broken escape here is a decoding error, while the same mistake in a key link is
        // reported as unsupported.
        QTest::newRow("migration with broken escape") << QStringLiteral("otpauth-migration://offline?data=%G1") << decode << decodeText;
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, message);
        try {
            OtpImport::parse(text);
            // Reached when parse() returns normally. Without it, a row that wrongly succeeds would
            // pass.
            QFAIL("no error");
        } catch (const ImportError& error) {
            QCOMPARE(int(error.kind()), kind);
            QCOMPARE(error.errorDescription(), message);
        }
    }

    void recognition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("migration");
        QTest::addColumn<bool>("otpAuth");
        // What a QR code must hold for the camera to hand it on: the scheme first, untrimmed.
        QTest::addColumn<bool>("qrLink");
        // Leading blanks are accepted by isMigration() and isOtpAuth() but not by isLink(), so the
        // first two rows expect false in the last column and the bare ones true.
        QTest::newRow("export") << QStringLiteral(" otpauth-migration://offline?data=") << true << false << false;
        QTest::newRow("key link") << QStringLiteral("\n\totpauth://totp/x") << false << true << false;
        QTest::newRow("bare export") << QStringLiteral("otpauth-migration://offline?data=") << true << false << true;
        QTest::newRow("bare key link") << QStringLiteral("otpauth://totp/x") << false << true << true;
        QTest::newRow("capitals") << QStringLiteral("OTPAUTH://totp/x") << false << false << false;
        QTest::newRow("other") << QStringLiteral("https://example.com") << false << false << false;
    }
    void recognition()
    {
        QFETCH(QString, text);
        QFETCH(bool, migration);
        QFETCH(bool, otpAuth);
        QFETCH(bool, qrLink);
        QCOMPARE(OtpImport::isMigration(text), migration);
        QCOMPARE(OtpImport::isOtpAuth(text), otpAuth);
        QCOMPARE(OtpImport::isLink(text), qrLink);
    }

    void manualEntry_data()
    {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("secretText");
        // Digits and period are 64-bit columns, so the rows wrap their literals in qint64(). QTest
        // needs the streamed type to match the column exactly.
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");  // account, or the error text
        const int totp = int(OtpType::totp);
        // The given 8 digits and 60 seconds are replaced by Steam's 5 and 30.
        QTest::newRow("Steam fixes digits and period") << QStringLiteral("Steam") << QStringLiteral("gamer") << QStringLiteral("jbsw y3dp")
                                                       << qint64(8) << qint64(60) << int(OtpType::steam)
                                                       << QStringLiteral("Steam|gamer|JBSWY3DP|1|5|30|3|0");
        // For a counter-based account the 8 digits are kept but the period of 60 is stored as 30.
        // The empty label takes the issuer, as it does in links.
        QTest::newRow("counter-based starts at 0") << QStringLiteral("Bank") << QString() << secret << qint64(8) << qint64(60)
                                                   << int(OtpType::hotp) << QStringLiteral("Bank|Bank|") + secret + QStringLiteral("|1|8|30|1|0");
        QTest::newRow("Steam, not Base32") << QStringLiteral("Steam") << QString() << QStringLiteral("abc1") << qint64(6) << qint64(30)
                                           << int(OtpType::steam) << QStringLiteral("secret 不是合法的 Base32");
        QTest::newRow("trimmed, label from issuer") << QStringLiteral("  Acme\t") << QStringLiteral("   ") << QStringLiteral("jbsw y3dp")
                                                     << qint64(6) << qint64(30) << totp << QStringLiteral("Acme|Acme|JBSWY3DP|1|6|30|2|0");
        // Trimming removes blanks and tabs at the ends but leaves a line break, so the issuer
        // keeps its "\n" while " bob " loses both blanks.
        QTest::newRow("line break not trimmed") << QStringLiteral("Acme\n") << QStringLiteral(" bob ") << secret
                                                << qint64(8) << qint64(60) << totp << QStringLiteral("Acme\n|bob|") + secret + QStringLiteral("|1|8|60|2|0");
        QTest::newRow("digits and period unchecked") << QString() << QString() << secret << qint64(99) << qint64(-1) << totp
                                                     << QStringLiteral("||") + secret + QStringLiteral("|1|99|-1|2|0");
        QTest::newRow("blank secret") << QStringLiteral("Acme") << QString() << QStringLiteral("   ") << qint64(6) << qint64(30) << totp
                                      << QStringLiteral("缺少 secret");
        QTest::newRow("not Base32") << QStringLiteral("Acme") << QString() << QStringLiteral("abc1") << qint64(6) << qint64(30) << totp
                                    << QStringLiteral("secret 不是合法的 Base32");
        // Blanks inside a secret are dropped, but a tab is not and makes the secret invalid.
        QTest::newRow("tab in secret") << QStringLiteral("Acme") << QString() << QStringLiteral("ab\tcd") << qint64(6) << qint64(30) << totp
                                       << QStringLiteral("secret 不是合法的 Base32");
    }
    void manualEntry()
    {
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, secretText);
        QFETCH(qint64, digits);
        QFETCH(qint64, period);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QString got;
        try {
            // Time-based rows leave the last argument out, so they also check that manual()
            // defaults to that type.
            const Account account = type == int(OtpType::totp)
                ? OtpImport::manual(issuer, label, secretText, digits, period)
                : OtpImport::manual(issuer, label, secretText, digits, period, OtpType(type));
            got = describe(account);
            checkFresh({account});
        } catch (const ImportError& error) {
            // The error text goes into the same variable as a described account, so one expected
            // column serves both outcomes.
            got = error.errorDescription();
        }
        QCOMPARE(got, expected);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestOtpImport)
#include "tst_otpimport.moc"
