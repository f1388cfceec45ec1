// Qt's own texts follow the interface into Chinese, from Debian's catalogues.
#include <platform/SystemLanguage.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTest>

class TestSystemLanguage : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, since the translations stay installed for the whole application
    // and each row below looks its text up in them.
    void initTestCase() { Platform::SystemLanguage::translateQt(); }

    void qtTextsInChinese_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // A dialog's standard buttons (qtbase) and the file dialog's own labels (qtdeclarative).
        QTest::newRow("button") << "QPlatformTheme" << "Save" << "保存";
        QTest::newRow("file dialog's filter") << "FileDialog" << "Filter" << "文件类型";
        QTest::newRow("file dialog's name") << "FileDialog" << "File name" << "文件名";
        // A text without a translation comes back unchanged from translate().
        QTest::newRow("other texts stay") << "FileDialog" << "Folder" << "Folder";
    }
    void qtTextsInChinese()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // The temporary byte arrays live until the end of the full expression, so the pointers
        // stay valid during the call.
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), expected);
    }

    void datesInChinese()
    {
        // QLocale() is the default locale, which code gets when it names none. A long English date
        // would say December instead of 12月.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QVERIFY(QLocale().toString(QDate(2026, 12, 18), QLocale::LongFormat).contains(QStringLiteral("12月")));
    }
};

QTEST_MAIN(TestSystemLanguage)
#include "tst_systemlanguage.moc"
