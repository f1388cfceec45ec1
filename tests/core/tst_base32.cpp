/*
 * Pins down both directions of Base32. Encoding gives upper-case text without padding; decoding
 * accepts that and looser spellings with lower case, spaces or padding anywhere, but gives no
 * value at all once it meets another character. Text with nothing to decode yields empty bytes,
 * which is a different result from the null one for invalid text.
 */
#include <KeldrinCore/Base32.h>

#include <QTest>

using namespace KeldrinCore;

class TestBase32 : public QObject {
    Q_OBJECT

private slots:
    void rfcVectors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("padded");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("f") << QByteArray("f") << QStringLiteral("MY======");
        QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("MZXQ====");
        QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("MZXW6===");
        QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("MZXW6YQ=");
        QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("MZXW6YTB");
        QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("MZXW6YTBOI======");
    }
    void rfcVectors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, padded);
        QString unpadded = padded;
        unpadded.remove(QLatin1Char('='));
        // Wrapped in an optional so that the empty row expects a present but empty array; a null
        // result would fail.
        QCOMPARE(Base32::decode(padded), std::optional(bytes));
        QCOMPARE(Base32::decode(unpadded), std::optional(bytes));
        QCOMPARE(Base32::decode(padded.toLower()), std::optional(bytes));
        QCOMPARE(Base32::encode(bytes), unpadded);
    }

    void lenientDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("only spaces and padding") << QStringLiteral(" = = ") << QByteArray();
        QTest::newRow("grouped with spaces") << QStringLiteral("mzxw 6ytb oi") << QByteArray("foobar");
        QTest::newRow("padding in the middle") << QStringLiteral("MZX=W6=YTB") << QByteArray("fooba");
        QTest::newRow("one character drops its bits") << QStringLiteral("M") << QByteArray();
        QTest::newRow("two characters make a byte") << QStringLiteral("MY") << QByteArray("f");
        // M is 01100 and Z is 11001. The first eight bits, 01100110, make "f"; the remaining 01 is
        // dropped without an error, although an encoder would have left zeros there.
        QTest::newRow("non-zero trailing bits") << QStringLiteral("MZ") << QByteArray("f");
        // Full case mapping: dotless i and long s upper-case to I and S.
        QTest::newRow("dotless i, long s") << QStringLiteral("\u0131\u017f") << *Base32::decode(QStringLiteral("IS"));
    }
    void lenientDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Base32::decode(text), std::optional(bytes));
    }

    // Of the white space only the plain space is skipped, so a tab, a line break and a no-break
    // space are errors. The digits 0, 1 and 8 aren't in the alphabet and aren't read as similar
    // letters.
    void rejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tab") << QStringLiteral("MZXW\t6YTB");
        QTest::newRow("line break") << QStringLiteral("MZXW\n6YTB");
        QTest::newRow("hyphen") << QStringLiteral("MZXW-6YTB");
        QTest::newRow("digit 1") << QStringLiteral("MZXW1YTB");
        QTest::newRow("digit 0") << QStringLiteral("0");
        QTest::newRow("digit 8") << QStringLiteral("8");
        QTest::newRow("no-break space") << QStringLiteral("MZXW\u00a06YTB");
        QTest::newRow("combining mark on a letter") << QStringLiteral("MZXW6YTA\u0301");
        QTest::newRow("full-width letter") << QStringLiteral("\uff2d");
        // The valid beginning isn't returned: one bad character voids the whole text.
        QTest::newRow("invalid after valid") << QStringLiteral("MZXW6YTBOI!");
    }
    void rejects()
    {
        QFETCH(QString, text);
        QCOMPARE(Base32::decode(text), std::nullopt);
    }

    // The length is the number of bits divided by five, rounded up: 4 bytes have 32 bits and need
    // 7 characters, 20 bytes have 160 and need exactly 32.
    void encodedLength_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("characters");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("2") << 2 << 4;
        QTest::newRow("3") << 3 << 5;
        QTest::newRow("4") << 4 << 7;
        QTest::newRow("5") << 5 << 8;
        QTest::newRow("20") << 20 << 32;
    }
    void encodedLength()
    {
        QFETCH(int, bytes);
        QFETCH(int, characters);
        const QString text = Base32::encode(QByteArray(bytes, '\xff'));
        QCOMPARE(text.size(), characters);
        QVERIFY(!text.contains(QLatin1Char('=')));
    }

    void roundTripsEveryByteValue()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        // Steps of 7 move the length by 2 modulo 5, so the lengths 0, 7, 14, 21 and 28 already
        // cover all five sizes of the last group.
        for (int length = 0; length <= bytes.size(); length += 7)
            QCOMPARE(Base32::decode(Base32::encode(bytes.left(length))), std::optional(bytes.left(length)));
    }

    void trailingBitsAreLost()
    {
        // "MZ" carries bits past the byte; re-encoding gives the canonical "MY".
        QCOMPARE(Base32::encode(*Base32::decode(QStringLiteral("MZ"))), QStringLiteral("MY"));
    }
};

QTEST_GUILESS_MAIN(TestBase32)
#include "tst_base32.moc"
