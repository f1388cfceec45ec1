// The built binary answers its command line without a display, a session bus or a keyring.
#include <QProcess>
#include <QTest>

namespace {

// A status of -1 means the program gave no exit code of its own: it did not start, crashed or ran
// out of time. No test expects -1, so such a run fails the first comparison.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs the built binary to its end and collects its exit code and both streams, decoded as UTF-8
// because the messages are Chinese.
Run keldrin(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variables are removed from a copy of the environment, so the child has no display or
    // session bus to find even when the tests run on a desktop.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELDRIN_BINARY), arguments);
    Run run;
    // waitForFinished also returns false when the binary could not be started. The kill and second
    // wait below make sure no child is still running when the QProcess is destroyed.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void versionIsPrinted_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("long") << "--version";
        QTest::newRow("short") << "-v";
    }
    void versionIsPrinted()
    {
        QFETCH(QString, option);
        const Run run = keldrin({option});
        QCOMPARE(run.status, 0);
        // The whole output is compared, newline included, so a stray warning on either stream
        // fails the test too.
        QCOMPARE(run.out, QStringLiteral("keldrin 0.1.0\n"));
        QCOMPARE(run.err, QString());
    }

    void helpListsTheOptionsInChinese()
    {
        const Run run = keldrin({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("用法：keldrin [选项]")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("选项：\n")));
        QVERIFY(run.out.contains(QStringLiteral("-h, --help")));
        QVERIFY(run.out.contains(QStringLiteral("显示此帮助并退出")));
        QVERIFY(run.out.contains(QStringLiteral("-v, --version")));
        QVERIFY(run.out.contains(QStringLiteral("显示版本号并退出")));
        // Qt's own window-system options are accepted but not advertised.
        QVERIFY(!run.out.contains(QStringLiteral("platform")));
        // The short form must print the same text to the last character, which lets the checks
        // above stand for both.
        QCOMPARE(keldrin({QStringLiteral("-h")}).out, run.out);
        // Help is where a person asking about the command looks for it.
        const Run codeHelp = keldrin({QStringLiteral("code"), QStringLiteral("--help")});
        QCOMPARE(codeHelp.status, 0);
        QCOMPARE(codeHelp.out, run.out);
        QVERIFY(run.out.contains(QStringLiteral("keldrin code [--copy] [文字…]")));
        QVERIFY(run.out.contains(QStringLiteral("2 Keldrin 已锁定或未运行")));
        // The service start is the bus's business, not the user's.
        QVERIFY(!run.out.contains(QStringLiteral("gapplication")));
    }

    // With no session bus there is no instance to ask: no code, and the reason.
    void codeWithoutARunningInstance_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("print") << QStringList{"code", "github"};
        QTest::newRow("copy") << QStringList{"code", "--copy", "github"};
        // After "--" the word "--copy" is a search term. The command therefore gets as far as
        // looking for an instance, where a misread option would have ended in a usage error.
        QTest::newRow("a word like an option") << QStringList{"code", "--", "--copy"};
    }
    void codeWithoutARunningInstance()
    {
        QFETCH(QStringList, arguments);
        const Run run = keldrin(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        // Usage errors exit with 2 as well, so this exact line is what tells the two cases apart.
        QCOMPARE(run.err, QStringLiteral("Keldrin 已锁定：请先解锁\n"));
    }

    void usageErrorsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << "未知的选项“--frobnicate”";
        QTest::newRow("unknown short option") << QStringList{"-x"} << "未知的选项“-x”";
        // The unknown option wins over the valid one beside it: the test wants an empty standard
        // output, so no version may be printed before the error.
        QTest::newRow("unknown beside a known one") << QStringList{"--version", "--bogus"} << "未知的选项“--bogus”";
        QTest::newRow("stray argument") << QStringList{"otpauth://totp/x"} << "多余的参数“otpauth://totp/x”";
        QTest::newRow("unknown option of code") << QStringList{"code", "--all"} << "未知的选项“--all”";
        QTest::newRow("code's option without code") << QStringList{"--copy"} << "未知的选项“--copy”";
    }
    void usageErrorsExitWithTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = keldrin(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("keldrin --help")));
    }
};

// The guiless main creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
