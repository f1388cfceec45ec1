/*
 * Checks the one-time codes that TOTP computes against fixed vectors, and how formatCode() groups
 * them for display. The account() helper turns a raw key into a stored account with a Base32
 * secret, and TOTP::generate() takes that account and a point in time and returns an OTPCode. Some
 * tests also call TOTP::hotp(), which takes the raw key and a counter, to check the calculation
 * without an account around it. Times are passed in explicitly, so no result depends on the clock.
 */
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/TOTP.h>

#include <QTest>

using namespace KeldrinCore;

namespace {

// The keys are 20, 32 and 64 bytes long, the output sizes of SHA-1, SHA-256 and SHA-512. The
// published vectors hold for these exact bytes, so changing a key invalidates every code computed
// from it.
const QByteArray sha1Key("12345678901234567890");
const QByteArray sha256Key("12345678901234567890123456789012");
const QByteArray sha512Key("1234567890123456789012345678901234567890123456789012345678901234");

// Stores the key as Base32, so generate() has to decode it again and a test covers that step too.
// To get an invalid secret, a row must overwrite the field afterwards. The defaults are a
// time-based SHA-1 account with six digits and 30 seconds.
Account account(const QByteArray& key, OtpType type = OtpType::totp, qint64 digits = 6,
                qint64 period = 30, OtpAlgorithm algorithm = OtpAlgorithm::sha1, qint64 counter = 0)
{
    return Account(QUuid::createUuid(), QStringLiteral("Issuer"), QStringLiteral("me"),
                   Base32::encode(key), algorithm, digits, period, type, counter, Date{});
}

Date unix(double seconds) { return Date::fromUnixTime(seconds); }

}  // namespace

namespace KeldrinCore {
// Lets a failed QCOMPARE print the fields of both codes. It has to live in the namespace of
// OTPCode, because QTest finds it by argument-dependent lookup. The returned string is allocated
// by QTest::toString() and released by QTest.
char* toString(const OTPCode& c)
{
    return QTest::toString(QStringLiteral("{%1, remaining %2, period %3, unsupported %4, counter %5}")
                               .arg(c.code).arg(c.remaining).arg(c.period).arg(c.unsupported).arg(c.isCounterBased));
}
}  // namespace KeldrinCore

class TestTotp : public QObject {
    Q_OBJECT

private slots:
    void rfc4226_data()
    {
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("code");
        const char* codes[] = {"755224", "287082", "359152", "969429", "338314",
                               "254676", "287922", "162583", "399871", "520489"};
        // The position in the array is the counter: counter 3 expects "969429".
        for (qint64 i = 0; i < 10; ++i)
            QTest::addRow("counter %lld", i) << i << QString::fromLatin1(codes[i]);
    }
    void rfc4226()
    {
        QFETCH(qint64, counter);
        QFETCH(QString, code);
        const OTPCode result = TOTP::generate(account(sha1Key, OtpType::hotp, 6, 30, OtpAlgorithm::sha1, counter),
                                              unix(1'700'000'000));
        // A counter-based code does not expire, so remaining and period are both 0 and the last
        // flag is true. The extra parentheses keep the macro from splitting the braces at their
        // commas.
        QCOMPARE(result, (OTPCode{code, 0, 0, false, true}));
        QCOMPARE(TOTP::hotp(sha1Key, counter, 6, OtpAlgorithm::sha1), code);
    }

    void rfc6238_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<QString>("code");
        struct Row { double time; const char* sha1; const char* sha256; const char* sha512; };
        // The first time, 59, lies in step 1 (59 / 30, rounded down). The last one does not fit in
        // 32 bits, which catches a time cut to that size.
        const Row rows[] = {
            {59, "94287082", "46119246", "90693936"},
            {1111111109, "07081804", "68084774", "25091201"},
            {1111111111, "14050471", "67062674", "99943326"},
            {1234567890, "89005924", "91819424", "93441116"},
            {2000000000, "69279037", "90698825", "38618901"},
            {20000000000, "65353130", "77737706", "47863826"},
        };
        // Each of the six times yields one row per algorithm, 18 in all.
        for (const Row& row : rows) {
            QTest::addRow("SHA1 %.0f", row.time) << row.time << int(OtpAlgorithm::sha1) << QString::fromLatin1(row.sha1);
            QTest::addRow("SHA256 %.0f", row.time) << row.time << int(OtpAlgorithm::sha256) << QString::fromLatin1(row.sha256);
            QTest::addRow("SHA512 %.0f", row.time) << row.time << int(OtpAlgorithm::sha512) << QString::fromLatin1(row.sha512);
        }
    }
    void rfc6238()
    {
        QFETCH(double, time);
        QFETCH(int, algorithm);
        QFETCH(QString, code);
        const auto alg = OtpAlgorithm(algorithm);
        // Every algorithm has its own key in these vectors; using the SHA-1 key throughout would
        // give other codes.
        const QByteArray& key = alg == OtpAlgorithm::sha256 ? sha256Key : alg == OtpAlgorithm::sha512 ? sha512Key : sha1Key;
        const OTPCode result = TOTP::generate(account(key, OtpType::totp, 8, 30, alg), unix(time));
        QCOMPARE(result.code, code);
        QCOMPARE(result.period, 30);
        QVERIFY(!result.unsupported);
        QVERIFY(!result.isCounterBased);
    }

    void timeBased_data()
    {
        QTest::addColumn<Account>("input");
        QTest::addColumn<double>("time");
        QTest::addColumn<OTPCode>("expected");
        const Account base = account(sha1Key);
        // 1111111110 is exactly 37037037 steps of 30 seconds, so the full 30 seconds remain. One
        // second earlier the remainder is 29 and 1 second remains. The six digits are the end of
        // the eight-digit code for the same time: 14050471 gives 050471.
        QTest::newRow("first second of a step") << base << 1111111110.0 << OTPCode{QStringLiteral("050471"), 30, 30, false, false};
        QTest::newRow("last second of a step") << base << 1111111109.0 << OTPCode{QStringLiteral("081804"), 1, 30, false, false};
        QTest::newRow("fraction cut off") << base << 1111111109.999 << OTPCode{QStringLiteral("081804"), 1, 30, false, false};
        // 1111111109 leaves 29 when divided by 60, so 31 seconds remain.
        QTest::newRow("period 60") << account(sha1Key, OtpType::totp, 8, 60) << 1111111109.0 << OTPCode{QStringLiteral("19360094"), 31, 60, false, false};
        // A period below 1 is raised to 1, and the result reports the raised value. At 59 seconds
        // the counter is then 59, so this row and the next two expect the same code.
        QTest::newRow("period 0 is one second") << account(sha1Key, OtpType::totp, 6, 0) << 59.0 << OTPCode{QStringLiteral("083773"), 1, 1, false, false};
        QTest::newRow("negative period is one second") << account(sha1Key, OtpType::totp, 6, -5) << 59.0 << OTPCode{QStringLiteral("083773"), 1, 1, false, false};
        QTest::newRow("period 1 is one second") << account(sha1Key, OtpType::totp, 6, 1) << 59.0 << OTPCode{QStringLiteral("083773"), 1, 1, false, false};
        QTest::newRow("unspecified type is time-based") << account(sha1Key, OtpType::unspecified) << 1111111109.0 << OTPCode{QStringLiteral("081804"), 1, 30, false, false};
        QTest::newRow("MD5 computes with SHA-1") << account(sha1Key, OtpType::totp, 6, 30, OtpAlgorithm::md5) << 1111111109.0 << OTPCode{QStringLiteral("081804"), 1, 30, false, false};
        QTest::newRow("unspecified algorithm is SHA-1") << account(sha1Key, OtpType::totp, 6, 30, OtpAlgorithm::unspecified) << 1111111109.0 << OTPCode{QStringLiteral("081804"), 1, 30, false, false};
        QTest::newRow("empty secret is an empty key") << account(QByteArray()) << 59.0 << OTPCode{QStringLiteral("812658"), 1, 30, false, false};
        // Before 1970 the counter and remainder are cut toward zero.
        QTest::newRow("before 1970") << account(QByteArray()) << -1.0 << OTPCode{QStringLiteral("328482"), 31, 30, false, false};
        // Reduced modulo 10^0 = 1 every value is 0, and the code is the single character "0", not
        // an empty text.
        QTest::newRow("zero digits") << account(sha1Key, OtpType::totp, 0) << 59.0 << OTPCode{QStringLiteral("0"), 1, 30, false, false};
    }
    void timeBased()
    {
        QFETCH(Account, input);
        QFETCH(double, time);
        QFETCH(OTPCode, expected);
        // Remaining is the period minus the remainder of the time. At -1 seconds the counter is 0
        // and the remainder -1, so 30 - (-1) gives the 31 that the row before 1970 expects.
        const OTPCode result = TOTP::generate(input, unix(time));
        QCOMPARE(result.code, expected.code);
        QCOMPARE(result, expected);
    }

    // Values from tests/fixtures/codes/steam_vectors.py, an implementation of its own.
    void steam_data()
    {
        QTest::addColumn<Account>("input");
        QTest::addColumn<double>("time");
        QTest::addColumn<OTPCode>("expected");
        const Account steam = account(sha1Key, OtpType::steam, 5);
        const Account other = account(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a"), OtpType::steam, 5);
        // 1700000000 leaves 20 when divided by 30, so 10 seconds remain. The next two rows stand
        // on either side of the step change at 1700000010.
        QTest::newRow("known vector") << steam << 1700000000.0 << OTPCode{QStringLiteral("R87JJ"), 10, 30, false, false};
        QTest::newRow("last second of that step") << steam << 1700000009.0 << OTPCode{QStringLiteral("R87JJ"), 1, 30, false, false};
        QTest::newRow("first second of the next") << steam << 1700000010.0 << OTPCode{QStringLiteral("5MWGC"), 30, 30, false, false};
        QTest::newRow("epoch") << steam << 0.0 << OTPCode{QStringLiteral("GG5F5"), 30, 30, false, false};
        QTest::newRow("second step") << steam << 30.0 << OTPCode{QStringLiteral("PV9M4"), 30, 30, false, false};
        QTest::newRow("2100") << steam << 4102444799.0 << OTPCode{QStringLiteral("FXR3N"), 1, 30, false, false};
        QTest::newRow("another key") << other << 1700000009.0 << OTPCode{QStringLiteral("8XQ83"), 1, 30, false, false};
        QTest::newRow("another key, next step") << other << 1700000010.0 << OTPCode{QStringLiteral("QW25G"), 30, 30, false, false};
        QTest::newRow("another key, 2033") << other << 2000000000.0 << OTPCode{QStringLiteral("7Y5FD"), 10, 30, false, false};
        // Stored parameters a source got wrong do not change what Steam computes.
        QTest::newRow("stored digits, period and hash ignored")
            << account(sha1Key, OtpType::steam, 10, 60, OtpAlgorithm::sha512) << 1700000000.0
            << OTPCode{QStringLiteral("R87JJ"), 10, 30, false, false};
        Account badSecret = account(sha1Key, OtpType::steam, 5);
        // Set directly, because account() would encode the text into valid Base32. The digit 1 is
        // not in the Base32 alphabet.
        badSecret.secret = QStringLiteral("NOT1BASE32");
        QTest::newRow("secret not Base32") << badSecret << 1700000000.0 << OTPCode{QStringLiteral("------"), 0, 30, true, false};
    }
    void steam()
    {
        QFETCH(Account, input);
        QFETCH(double, time);
        QFETCH(OTPCode, expected);
        const OTPCode result = TOTP::generate(input, unix(time));
        QCOMPARE(result.code, expected.code);
        QCOMPARE(result, expected);
        // Codes of five characters are shown without a gap, and so are the six hyphens of the row
        // with a bad secret.
        QCOMPARE(formatCode(result.code), result.code);
        // The step counts 30-second units even for the row that stores a period of 60, and it does
        // not need a valid secret: 1700000000 gives 56666666.
        QCOMPARE(TOTP::timeStep(input, unix(time)), qint64(time) / 30);
    }

    void unsupported_data()
    {
        QTest::addColumn<Account>("input");
        // The period of 45 differs from the default, so the result shows that the stored period is
        // passed through.
        Account badSecret = account(sha1Key, OtpType::totp, 6, 45);
        badSecret.secret = QStringLiteral("ABC1");
        QTest::newRow("secret with digit 1") << badSecret;
        Account badCounterSecret = account(sha1Key, OtpType::hotp, 6, 45);
        badCounterSecret.secret = QStringLiteral("AB\tCD");
        QTest::newRow("counter-based with tab in secret") << badCounterSecret;
        // Nine digits still work, as hotpEdges() shows; ten and above are refused, as are negative
        // counts.
        QTest::newRow("ten digits") << account(sha1Key, OtpType::totp, 10, 45);
        QTest::newRow("negative digits") << account(sha1Key, OtpType::totp, -1, 45);
        QTest::newRow("huge digits, counter-based") << account(sha1Key, OtpType::hotp, std::numeric_limits<qint64>::max(), 45);
    }
    void unsupported()
    {
        QFETCH(Account, input);
        const OTPCode result = TOTP::generate(input, unix(59));
        // Holds for the counter-based rows too: when no code can be made they report the stored
        // period and a false last flag, unlike a working counter-based code with period 0 and
        // true.
        QCOMPARE(result, (OTPCode{QStringLiteral("------"), 0, 45, true, false}));
    }

    void counterBasedIgnoresTime()
    {
        const Account counterBased = account(sha1Key, OtpType::hotp, 6, 30, OtpAlgorithm::sha1, 3);
        // Counter 3 gives the same code at every time, before 1970 included.
        for (double t : {-100.0, 0.0, 59.0, 1e10})
            QCOMPARE(TOTP::generate(counterBased, unix(t)), (OTPCode{QStringLiteral("969429"), 0, 0, false, true}));
    }

    void hotpEdges_data()
    {
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<QString>("code");
        // The counter enters the hash as eight bytes, so -1 is hashed as eight 0xff bytes.
        QTest::newRow("negative counter, two's complement") << qint64(-1) << qint64(6) << QStringLiteral("094451");
        QTest::newRow("largest counter, nine digits") << std::numeric_limits<qint64>::max() << qint64(9) << QStringLiteral("150181742");
        // More digits extend the code to the left: counter 0 gives 84755224, which ends in the
        // six-digit 755224.
        QTest::newRow("eight digits") << qint64(0) << qint64(8) << QStringLiteral("84755224");
        QTest::newRow("zero digits") << qint64(0) << qint64(0) << QStringLiteral("0");
    }
    void hotpEdges()
    {
        QFETCH(qint64, counter);
        QFETCH(qint64, digits);
        QFETCH(QString, code);
        QCOMPARE(TOTP::hotp(sha1Key, counter, digits, OtpAlgorithm::sha1), code);
    }

    void absurdTimesDoNotCrash()
    {
        // The largest possible period combined with huge, negative or NaN times strains the
        // conversion to whole seconds and the arithmetic behind it.
        const Account base = account(sha1Key, OtpType::totp, 6, std::numeric_limits<qint64>::max());
        for (double t : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), -1.0}) {
            const OTPCode result = TOTP::generate(base, unix(t));
            QCOMPARE(result.code.size(), 6);
            // Also rules out the unsupported result, whose six hyphens would pass the length check
            // but whose remaining time is 0.
            QVERIFY(result.remaining >= 1);
        }
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("6 digits") << QStringLiteral("123456") << QStringLiteral("123 456");
        // An odd length puts the shorter group first: 7 characters split into 3 and 4.
        QTest::newRow("7 digits") << QStringLiteral("1234567") << QStringLiteral("123 4567");
        QTest::newRow("8 digits") << QStringLiteral("12345678") << QStringLiteral("1234 5678");
        QTest::newRow("5 digits") << QStringLiteral("12345") << QStringLiteral("12345");
        QTest::newRow("empty") << QString() << QString();
        // Six characters long like a normal code, yet left without a gap because it holds no code.
        QTest::newRow("placeholder") << QStringLiteral("------") << QStringLiteral("------");
        QTest::newRow("unsupported mark") << unsupportedCode << unsupportedCode;
        // Each letter is followed by a combining accent, making 12 code units but 6 characters.
        // The gap belongs after the third character, and splitting by code units could part an
        // accent from its letter.
        QTest::newRow("counts characters, not code units") << QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")
                                                           << QStringLiteral("e\u0301e\u0301e\u0301 e\u0301e\u0301e\u0301");
    }
    void formatting()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(formatCode(code), shown);
    }

    void unsupportedMark()
    {
        // Three en dashes with blanks between them, five characters in all. This is a different
        // text from the six hyphens that generate() puts into an unsupported code.
        QCOMPARE(unsupportedCode, QStringLiteral("\u2013 \u2013 \u2013"));
        QCOMPARE(unsupportedCode.size(), 5);
    }
};

// Needs no display, as it runs on a QCoreApplication; the moc include below serves the Q_OBJECT
// class defined above.
QTEST_GUILESS_MAIN(TestTotp)
#include "tst_totp.moc"
