/*
 * Checks how the account order, the last backup date and the automatic backup settings are kept in
 * one INI file. The configuration directory is pointed at a temporary one before the first use,
 * and the file is deleted before each test or table row, so no stored value carries over. Some
 * tests save values and inspect the file, while others write the file by hand and check what
 * loads. Several also confirm that writing one part leaves another intact.
 */
#include <KeldrinCore/AutoBackupSettings.h>
#include <KeldrinCore/OrderStore.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace KeldrinCore;

namespace {

const QUuid first = QUuid::fromString(QStringLiteral("0F8A3C2E-5B1D-4E7F-9A6B-3C2D1E0F4A5B"));
const QUuid second = QUuid::fromString(QStringLiteral("6B1E2C3D-4F5A-4B6C-8D7E-9F0A1B2C3D4E"));
const QUuid third = QUuid::fromString(QStringLiteral("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"));

// QUuid prints lower-case digits, while the store is expected to write upper-case ones.
QString upper(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

class TestOrderStore : public QObject {
    Q_OBJECT

    QTemporaryDir config;

    // This must be the file that the tested code opens below XDG_CONFIG_HOME; under another name,
    // hand-written contents would go unread.
    QString settingsPath() const
    {
        return config.filePath(QStringLiteral(KELDRIN_APP_ID ".shared.conf"));
    }

    // Replaces the whole file, so the text has to bring its own section header. The file is closed
    // on return, which flushes it before the caller loads.
    void writeSettingsFile(const QByteArray& text) const
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The line another tool using the same settings format would write for `value`.
    QByteArray lineFor(const QVariant& value) const
    {
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("scratch.conf"));
        {
            // The inner block ends the life of settings, whose destructor writes the pending
            // value. Without it, the file could be read before the line exists.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("order"), value);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("order="))
                return line;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        // Read once by the settings machinery, so set before the first use.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    void init() { QFile::remove(settingsPath()); }

    void nothingStoredIsEmpty()
    {
        QVERIFY(OrderStore::load().isEmpty());
        writeSettingsFile("[General]\nother=1\n");
        QVERIFY(OrderStore::load().isEmpty());
    }

    void saveWritesUpperCaseIdentifiersInOrder()
    {
        // The repeated identifier shows that duplicates survive both saving and loading.
        const QList<QUuid> order{second, first, second, third};
        OrderStore::save(order);
        QCOMPARE(OrderStore::load(), order);

        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const QString expected = QStringLiteral("order=") + upper(second) + QStringLiteral(", ") + upper(first)
            + QStringLiteral(", ") + upper(second) + QStringLiteral(", ") + upper(third);
        QVERIFY2(text.contains(expected.toUtf8()), text.constData());
    }

    // An empty order overwrites the earlier identifiers with an empty list, and the key itself
    // stays in the file.
    void savingAnEmptyOrderKeepsTheKey()
    {
        OrderStore::save({first, second});
        OrderStore::save({});
        QVERIFY(OrderStore::load().isEmpty());
        const QSettings settings(settingsPath(), QSettings::IniFormat);
        QVERIFY(settings.contains(QStringLiteral("order")));
        QVERIFY(settings.value(QStringLiteral("order")).toStringList().isEmpty());
    }

    void valuesWrittenByOtherTools_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<QUuid>>("expected");
        const QByteArray a = upper(first).toUtf8();
        const QByteArray b = upper(second).toUtf8();
        const QByteArray lowerB = upper(second).toLower().toUtf8();

        QTest::newRow("two identifiers") << "order=" + a + ", " + b << QList<QUuid>{first, second};
        QTest::newRow("a single identifier") << "order=" + a << QList<QUuid>{first};
        QTest::newRow("lower case loads") << "order=" + lowerB + ", " + a << QList<QUuid>{second, first};
        QTest::newRow("duplicates stay") << "order=" + a + ", " + b + ", " + a << QList<QUuid>{first, second, first};
        // Between two good identifiers stand a word, a braced form, one short of its last digit,
        // one without its first hyphen and one with an extra digit. Those five are dropped and the
        // good ones still load.
        QTest::newRow("malformed entries are skipped")
            << "order=" + a + ", not-a-uuid, {" + b + "}, " + b.chopped(1) + ", " + QByteArray(b).remove(8, 1) + ", " + b + "0, "
                   + upper(third).toUtf8()
            << QList<QUuid>{first, third};
        // Quotes make the comma part of the value, leaving one 73-character string that is no
        // identifier.
        QTest::newRow("quoted text with a comma is one string")
            << "order=\"" + a + "," + upper(third).toUtf8() + "\"" << QList<QUuid>{};
        QTest::newRow("empty value") << QByteArray("order=") << QList<QUuid>{};
        QTest::newRow("a number alone") << lineFor(QVariant(qint64(5))) << QList<QUuid>{};
        // The settings file stores plain numbers as text: such an entry is skipped like any other.
        QTest::newRow("plain number between identifiers") << "order=" + a + ", 5, " + b << QList<QUuid>{first, second};
        // Unlike the plain 5 above, a typed entry that is not a string voids the whole order,
        // valid identifiers included. The date and bytes rows below expect the same.
        QTest::newRow("typed integer between identifiers")
            << "order=" + a + ", @Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5), " + b << QList<QUuid>{};
        QTest::newRow("a string mixed with a date")
            << lineFor(QVariantList{upper(first), QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}) << QList<QUuid>{};
        QTest::newRow("a string mixed with bytes")
            << lineFor(QVariantList{upper(first), QByteArray("bytes")}) << QList<QUuid>{};
        QTest::newRow("strings written as a variant list")
            << lineFor(QVariantList{upper(first), upper(second)}) << QList<QUuid>{first, second};
        QTest::newRow("a map") << lineFor(QVariantMap{{upper(first), 1}}) << QList<QUuid>{};
    }
    void valuesWrittenByOtherTools()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<QUuid>, expected);
        // lineFor returns an empty array on failure. Many rows expect an empty order, so without
        // this check they would pass with no line written.
        QVERIFY(!line.isEmpty());
        writeSettingsFile("[General]\n" + line + "\n");
        QCOMPARE(OrderStore::load(), expected);
    }

    // The backup reminder's date lives in the same file and leaves the order alone.
    void lastBackupBesideTheOrder()
    {
        QVERIFY(!OrderStore::lastBackup());
        OrderStore::save({first, second});
        OrderStore::saveLastBackup(QDate(2026, 3, 9));
        QCOMPARE(OrderStore::lastBackup(), QDate(2026, 3, 9));
        QCOMPARE(OrderStore::load(), (QList<QUuid>{first, second}));
        QVERIFY(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("lastBackup")) == QStringLiteral("2026-03-09"));

        // Text that is not a date reads as no backup at all, just like a missing key.
        writeSettingsFile("[General]\nlastBackup=yesterday\n");
        QVERIFY(!OrderStore::lastBackup());
    }

    // The automatic backups' group, as written by hand or by another version: what cannot be
    // used reads as the default, each key on its own.
    void autoBackupSettingsAsWritten_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("keep");
        QTest::newRow("none") << QByteArray() << false << QString() << 10;
        QTest::newRow("all set") << QByteArray("enabled=true\nfolder=/home/u/Backups/\nkeep=25") << true
                                 << QStringLiteral("/home/u/Backups") << 25;
        // The unusable folder becomes empty while enabled stays true, so callers can meet enabled
        // backups that have no folder.
        QTest::newRow("relative folder") << QByteArray("enabled=true\nfolder=Backups\nkeep=1") << true << QString() << 1;
        // The accepted range for keep is 1 to 100. A value outside it falls back to the default
        // and is not clamped: 101 gives 10, not 100.
        QTest::newRow("keep above 100") << QByteArray("keep=101") << false << QString() << 10;
        QTest::newRow("keep zero") << QByteArray("keep=0") << false << QString() << 10;
        QTest::newRow("keep not a number") << QByteArray("keep=many") << false << QString() << 10;
        QTest::newRow("enabled as a word") << QByteArray("enabled=yes") << false << QString() << 10;
    }
    void autoBackupSettingsAsWritten()
    {
        QFETCH(QByteArray, group);
        QFETCH(bool, enabled);
        QFETCH(QString, folder);
        QFETCH(int, keep);
        writeSettingsFile("[autoBackup]\n" + group + "\n");
        QCOMPARE(AutoBackupSettings::load(), (AutoBackupSettings::Values{enabled, folder, keep}));
    }

    void autoBackupSettingsRoundTrip()
    {
        OrderStore::save({first});
        // 100 is the highest keep value that loads unchanged, and the folder name has non-ASCII
        // characters that must survive the file.
        const AutoBackupSettings::Values values{true, QStringLiteral("/srv/备份"), 100};
        AutoBackupSettings::save(values);
        QCOMPARE(AutoBackupSettings::load(), values);
        QCOMPARE(OrderStore::load(), QList<QUuid>{first});
        // Saving the settings does not record a backup; that takes saveLastBackup. Unlike the date
        // in OrderStore, this value includes the time of day.
        QVERIFY(!AutoBackupSettings::lastBackup());
        const QDateTime at(QDate(2026, 5, 4), QTime(9, 30, 15));
        AutoBackupSettings::saveLastBackup(at);
        QCOMPARE(AutoBackupSettings::lastBackup(), at);
    }
};

QTEST_GUILESS_MAIN(TestOrderStore)
#include "tst_orderstore.moc"
