/*
 * Turns the stored fuzz inputs into Qt Test rows, one per file, and hands each file's bytes to the
 * check that fits its folder. replay_data supplies the kind and path; replay reads the file and
 * picks the FuzzChecks function from the kind.
 */
#include "../../fuzz/FuzzChecks.h"

#include <QDir>
#include <QTest>

// Replays the inputs the fuzzers found interesting, so every build checks them again.
class TestFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        const QDir root(QStringLiteral(KELDRIN_FIXTURES "/fuzz"));
        int count = 0;
        for (const QString& kind : {QStringLiteral("import"), QStringLiteral("qrdecode"), QStringLiteral("backup")}) {
            const QDir dir(root.filePath(kind));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s/%s", qPrintable(kind), qPrintable(name)) << kind << dir.filePath(name);
                ++count;
            }
        }
        // A missing folder merely lists no files, so without this floor of 11 inputs a wrong
        // fixture path would leave nothing to replay.
        QVERIFY(count > 10);
    }
    void replay()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (kind == QStringLiteral("import"))
            QVERIFY(FuzzChecks::importHolds(bytes));
        else if (kind == QStringLiteral("backup"))
            QVERIFY(FuzzChecks::backupHolds(bytes));
        else
            QVERIFY(FuzzChecks::imageHolds(bytes));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
