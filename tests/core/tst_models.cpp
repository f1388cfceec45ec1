/*
 * Checks the account model: reading enum numbers, forming secrets, display names and search text,
 * comparing accounts, and decoding JSON. The helpers at the top build accounts with a shared
 * identifier, so tests differ just in the fields they pass or change. A slot ending in _data fills
 * a table, and the slot of the same name runs once per row, fetching the columns by name. The JSON
 * tests encode the sample and then alter keys in the result.
 */
#include <KeldrinCore/Models.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace KeldrinCore;

namespace {

// The identifier takes part in equality, so with a fresh one on every call two samples would never
// compare equal.
const QUuid fixedId = QUuid::fromString(QStringLiteral("0f8a3c2e-5b1d-4e7f-9a6b-3c2d1e0f4a5b"));

Account make(const QString& issuer, const QString& label)
{
    return Account(fixedId, issuer, label, QStringLiteral("JBSWY3DPEHPK3PXP"), OtpAlgorithm::sha1, 6, 30,
                   OtpType::totp, 0, Date{});
}

// The secret has a space and lower-case letters for the constructor to normalise. Each field also
// differs from what equalityCoversEveryField assigns to it; changing 8 digits to 6 here would make
// that variant equal to the sample and fail the test.
Account sample()
{
    return Account(fixedId, QStringLiteral("Café"), QStringLiteral("bob@example.com"), QStringLiteral("jbsw y3dp"),
                   OtpAlgorithm::sha512, 8, 60, OtpType::hotp, std::numeric_limits<qint64>::max(),
                   Date{787654321.123456789});
}

QJsonObject sampleJson() { return sample().toJson(); }

}  // namespace

class TestModels : public QObject {
    Q_OBJECT

private slots:
    // Raw 0 and raw 4 both take effect as 1, yet 0 is shown as SHA1 and 4 keeps its own name, MD5.
    // The displayed name and the algorithm in effect can therefore differ.
    void algorithms_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("effectiveRaw");
        QTest::newRow("unspecified") << qint64(0) << QStringLiteral("SHA1") << 1;
        QTest::newRow("sha1") << qint64(1) << QStringLiteral("SHA1") << 1;
        QTest::newRow("sha256") << qint64(2) << QStringLiteral("SHA256") << 2;
        QTest::newRow("sha512") << qint64(3) << QStringLiteral("SHA512") << 3;
        QTest::newRow("md5") << qint64(4) << QStringLiteral("MD5") << 1;
    }
    void algorithms()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, name);
        QFETCH(int, effectiveRaw);
        const auto algorithm = otpAlgorithmFromRaw(raw);
        QVERIFY(algorithm);
        QCOMPARE(int(*algorithm), int(raw));
        QCOMPARE(displayName(*algorithm), name);
        QCOMPARE(int(effective(*algorithm)), effectiveRaw);
    }

    // Algorithms accept 0 to 4 and types 0 to 3, so 4 is valid for one and refused for the other.
    // The smallest qint64 catches narrowing before the range check: cut to 32 bits it becomes 0, a
    // valid type.
    void rawValuesOutOfRange()
    {
        for (qint64 raw : {qint64(-1), qint64(5), std::numeric_limits<qint64>::max()})
            QVERIFY(!otpAlgorithmFromRaw(raw));
        for (qint64 raw : {qint64(-1), qint64(4), std::numeric_limits<qint64>::min()})
            QVERIFY(!otpTypeFromRaw(raw));
        for (qint64 raw : {0, 1, 2, 3})
            QCOMPARE(int(*otpTypeFromRaw(raw)), int(raw));
    }

    // The constructor drops plain spaces and upper-cases the secret. Tabs, padding, line breaks
    // and no-break spaces stay, so readers of a stored secret can still meet them. The text can
    // also grow: the six letters of straße become the seven of STRASSE.
    void secretNormalisation_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lower case in groups") << QStringLiteral("jbsw y3dp ehpk") << QStringLiteral("JBSWY3DPEHPK");
        QTest::newRow("tab stays") << QStringLiteral("ab\tcd") << QStringLiteral("AB\tCD");
        QTest::newRow("padding and line breaks stay") << QStringLiteral("ab==\n") << QStringLiteral("AB==\n");
        QTest::newRow("no-break space stays") << QStringLiteral("a\u00a0b") << QStringLiteral("A\u00a0B");
        QTest::newRow("full upper-case mapping") << QStringLiteral("straße") << QStringLiteral("STRASSE");
    }
    void secretNormalisation()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        const Account account(fixedId, QStringLiteral("i"), QStringLiteral("l"), given, OtpAlgorithm::sha1, 6, 30,
                              OtpType::totp, 0, Date{});
        QCOMPARE(account.secret, stored);
        QCOMPARE(account.issuer, QStringLiteral("i"));
    }

    // A label that starts with the issuer and a colon, in any letter case, loses that prefix and
    // then the blanks around the rest. If the rest is empty or equals the issuer, the issuer
    // stands alone; otherwise a middle dot joins the two. For GitHub and "github: demo", " demo"
    // is trimmed to "demo", giving "GitHub · demo". A label without the prefix keeps its blanks.
    void displayNames_data()
    {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("prefix stripped") << QStringLiteral("GitHub") << QStringLiteral("GitHub:demo") << QStringLiteral("GitHub · demo");
        QTest::newRow("prefix any case, trimmed") << QStringLiteral("GitHub") << QStringLiteral("github: demo") << QStringLiteral("GitHub · demo");
        QTest::newRow("upper-case label") << QStringLiteral("GitHub") << QStringLiteral("GITHUB:demo") << QStringLiteral("GitHub · demo");
        QTest::newRow("prefix alone") << QStringLiteral("GitHub") << QStringLiteral("GitHub:") << QStringLiteral("GitHub");
        QTest::newRow("prefix and blanks") << QStringLiteral("GitHub") << QStringLiteral("GitHub: \t ") << QStringLiteral("GitHub");
        QTest::newRow("label equals issuer") << QStringLiteral("GitHub") << QStringLiteral("GitHub") << QStringLiteral("GitHub");
        QTest::newRow("name equals issuer") << QStringLiteral("GitHub") << QStringLiteral("github:GitHub") << QStringLiteral("GitHub");
        QTest::newRow("other prefix kept whole") << QStringLiteral("A") << QStringLiteral("B:c") << QStringLiteral("A · B:c");
        QTest::newRow("unprefixed label untrimmed") << QStringLiteral("A") << QStringLiteral(" c ") << QStringLiteral("A ·  c ");
        QTest::newRow("empty label") << QStringLiteral("A") << QString() << QStringLiteral("A");
        QTest::newRow("empty issuer") << QString() << QStringLiteral("demo") << QStringLiteral("demo");
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("未命名");
        QTest::newRow("ideographic space trimmed") << QStringLiteral("A") << QStringLiteral("a:\u3000x\u3000") << QStringLiteral("A · x");
        // Spaces, tabs and the ideographic space are trimmed, but a line break is not, so
        // QString::trimmed would fail this row.
        QTest::newRow("line break not trimmed") << QStringLiteral("A") << QStringLiteral("a:x\n") << QStringLiteral("A · x\n");
        // The prefixes match although the issuer has four code points and the label has five
        // before its colon. Cutting the label by the issuer's length plus one would leave ":bob".
        QTest::newRow("combining accent matches precomposed")
            << QStringLiteral("Caf\u00e9") << QStringLiteral("Cafe\u0301:bob") << QStringLiteral("Caf\u00e9 · bob");
        QTest::newRow("canonically equal label is the issuer")
            << QStringLiteral("Caf\u00e9") << QStringLiteral("Cafe\u0301") << QStringLiteral("Caf\u00e9");
        // Lower-casing İ gives two code points but one character: the prefix is two characters.
        QTest::newRow("prefix length in characters") << QStringLiteral("\u0130") << QStringLiteral("\u0130:x") << QStringLiteral("\u0130 · x");
        QTest::newRow("emoji issuer") << QStringLiteral("👩‍💻") << QStringLiteral("👩‍💻:dev") << QStringLiteral("👩‍💻 · dev");
        QTest::newRow("Chinese") << QStringLiteral("腾讯") << QStringLiteral("腾讯:小明") << QStringLiteral("腾讯 · 小明");
    }
    void displayNames()
    {
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(make(issuer, label).displayName(), shown);
    }

    // The search text is issuer, label and display name, lower-cased and joined by single spaces.
    // Empty parts keep their separators, which is why two empty strings give two leading spaces
    // before the placeholder.
    void searchTexts_data()
    {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("  未命名");
        QTest::newRow("lower-cased") << QStringLiteral("GitHub") << QStringLiteral("GitHub:Demo") << QStringLiteral("github github:demo github · demo");
        QTest::newRow("full lower-case mapping") << QStringLiteral("\u0130") << QString() << QStringLiteral("i\u0307  i\u0307");
    }
    void searchTexts()
    {
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QCOMPARE(make(issuer, label).searchText(), text);
    }

    // Each of the ten copies has one field changed and must differ from the original. A field
    // added to Account needs its own entry and a larger list, or its absence from the comparison
    // would go unnoticed here.
    void equalityCoversEveryField()
    {
        const Account base = sample();
        QCOMPARE(base, sample());
        QCOMPARE(qHash(base), qHash(sample()));

        QList<Account> variants(10, base);
        variants[0].id = QUuid::createUuid();
        variants[1].issuer += QLatin1Char('x');
        variants[2].label += QLatin1Char('x');
        variants[3].secret += QLatin1Char('A');
        variants[4].algorithm = OtpAlgorithm::sha1;
        variants[5].digits = 6;
        variants[6].period = 30;
        variants[7].type = OtpType::totp;
        variants[8].counter = 0;
        // Doubles near 787654321 lie about 0.0000001 apart, so a step of 0.001 is not lost to
        // rounding.
        variants[9].createdAt.timeIntervalSinceReferenceDate += 0.001;
        for (qsizetype i = 0; i < variants.size(); ++i)
            QVERIFY2(!(variants[i] == base), qPrintable(QString::number(i)));
        QCOMPARE(variants[8].id, base.id);
    }

    // Composed and decomposed accents count as the same text, so the hashes must agree too, or a
    // QHash lookup could miss an equal account. Both calls pass the seed 7 because hashes under
    // different seeds are not comparable.
    void equalityUnderCanonicalEquivalence()
    {
        const Account precomposed = make(QStringLiteral("Caf\u00e9"), QStringLiteral("Jos\u00e9"));
        const Account decomposed = make(QStringLiteral("Cafe\u0301"), QStringLiteral("Jose\u0301"));
        QCOMPARE(precomposed, decomposed);
        QCOMPARE(qHash(precomposed, 7), qHash(decomposed, 7));
    }

    void jsonRoundTrip()
    {
        const Account account = sample();
        const QJsonObject json = account.toJson();
        QCOMPARE(json.size(), 10);
        // Identifiers are written in upper case without braces, although fixedId was parsed from
        // lower-case text.
        QCOMPARE(json.value(QStringLiteral("id")).toString(), QStringLiteral("0F8A3C2E-5B1D-4E7F-9A6B-3C2D1E0F4A5B"));
        QCOMPARE(json.value(QStringLiteral("secret")).toString(), QStringLiteral("JBSWY3DP"));
        QCOMPARE(json.value(QStringLiteral("algorithm")).toInteger(), 3);
        QCOMPARE(json.value(QStringLiteral("type")).toInteger(), 1);

        // Through text, as the vault stores it: 64-bit counters and fractional dates survive.
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        const Account decoded = Account::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(decoded, account);
        // 9223372036854775807 has no exact double; a detour through double would give
        // 9223372036854775808, which a qint64 cannot hold.
        QCOMPARE(decoded.counter, std::numeric_limits<qint64>::max());
        QCOMPARE(decoded.createdAt, account.createdAt);
    }

    // Decoding does not repeat the constructor's normalising, keeps -3 digits, ignores an unknown
    // key and takes a lower-case identifier. A whole number such as 6.0 passes as an integer,
    // whereas 6.5 is refused in the rejection table.
    void jsonDecodingKeepsValuesAsStored()
    {
        QJsonObject json = sampleJson();
        json[QStringLiteral("id")] = QStringLiteral("0f8a3c2e-5b1d-4e7f-9a6b-3c2d1e0f4a5b");
        json[QStringLiteral("secret")] = QStringLiteral("jbsw y3dp");
        json[QStringLiteral("digits")] = -3;
        json[QStringLiteral("period")] = 6.0;
        json[QStringLiteral("counter")] = std::numeric_limits<qint64>::min();
        json[QStringLiteral("createdAt")] = 12;
        json[QStringLiteral("extra")] = true;
        const Account decoded = Account::fromJson(json);
        QCOMPARE(decoded.id, fixedId);
        QCOMPARE(decoded.secret, QStringLiteral("jbsw y3dp"));
        QCOMPARE(decoded.digits, -3);
        QCOMPARE(decoded.period, 6);
        QCOMPARE(decoded.counter, std::numeric_limits<qint64>::min());
        QCOMPARE(decoded.createdAt.timeIntervalSinceReferenceDate, 12.0);
    }

    void jsonDecodingRejects_data()
    {
        QTest::addColumn<QByteArray>("document");
        const QJsonObject base = sampleJson();
        // Every key that toJson writes gets a row, so a key added there must be required by
        // fromJson as well.
        for (const QString& key : base.keys()) {
            QJsonObject json = base;
            json.remove(key);
            QTest::addRow("missing %s", qPrintable(key)) << QJsonDocument(json).toJson();
        }
        const auto with = [&base](const char* key, const QJsonValue& value) {
            QJsonObject json = base;
            json[QString::fromLatin1(key)] = value;
            return QJsonDocument(json).toJson();
        };
        QTest::newRow("algorithm 5") << with("algorithm", 5);
        QTest::newRow("algorithm -1") << with("algorithm", -1);
        QTest::newRow("type 4") << with("type", 4);
        QTest::newRow("fractional digits") << with("digits", 6.5);
        QTest::newRow("digits as text") << with("digits", QStringLiteral("6"));
        QTest::newRow("counter as boolean") << with("counter", true);
        QTest::newRow("issuer null") << with("issuer", QJsonValue::Null);
        QTest::newRow("label as number") << with("label", 1);
        QTest::newRow("secret as array") << with("secret", QJsonArray{});
        QTest::newRow("createdAt as text") << with("createdAt", QStringLiteral("2024-01-01T00:00:00Z"));
        // QUuid::fromString accepts braces, so the decoder has to be stricter than a plain call to
        // it.
        QTest::newRow("id with braces") << with("id", QStringLiteral("{0F8A3C2E-5B1D-4E7F-9A6B-3C2D1E0F4A5B}"));
        QTest::newRow("id with a trailing line break") << with("id", QStringLiteral("0F8A3C2E-5B1D-4E7F-9A6B-3C2D1E0F4A5B\n"));
        QTest::newRow("id not a UUID") << with("id", QStringLiteral("not-a-uuid"));
        QTest::newRow("id as number") << with("id", 1);
        // The number is spliced in as text because 2^63 does not fit a qint64. The search string
        // relies on indented output, which puts a space after the colon; in compact form nothing
        // would be replaced and the document would decode with counter 0.
        QTest::newRow("counter past 64 bits")
            << QByteArray(with("counter", 0)).replace("\"counter\": 0", "\"counter\": 9223372036854775808");
        QTest::newRow("not an object") << QByteArray("[1]");
    }
    void jsonDecodingRejects()
    {
        QFETCH(QByteArray, document);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
        // The text must be valid JSON, so that the exception below comes from decoding and not
        // from a syntax error.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonValue value = parsed.isObject() ? QJsonValue(parsed.object()) : QJsonValue(parsed.array());
        QVERIFY_THROWS_EXCEPTION(DecodingError, Account::fromJson(value));
    }

    // The reference date lies 978307200 seconds after the Unix epoch, so 1.5 seconds past it is
    // 978307201.5 in Unix time.
    void dateConversions()
    {
        QCOMPARE(Date::fromUnixTime(978307200).timeIntervalSinceReferenceDate, 0.0);
        QCOMPARE(Date{1.5}.unixTime(), 978307201.5);
        QVERIFY(Date{1} < Date{2});
        const double before = double(QDateTime::currentSecsSinceEpoch());
        // The earlier reading drops fractions and time passes between the calls, hence the
        // five-second allowance.
        QVERIFY(qAbs(Date::now().unixTime() - before) < 5);
    }
};

// No GUI application is created, so the test runs without a display. The .moc include follows
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
