#include <platform/ProcessHardening.h>

#include <QFile>
#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>

// The application calls the same function first thing in main().
class TestProcessHardening : public QObject {
    Q_OBJECT

private slots:
    void noCoreFilesAndNoPtrace()
    {
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);  // the default, so the check below can fail
        Platform::hardenProcess();
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);

        rlimit core{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &core), 0);
        QCOMPARE(core.rlim_cur, rlim_t(0));
        QCOMPARE(core.rlim_max, rlim_t(0));
        // As the kernel reports it to other processes.
        QFile limits(QStringLiteral("/proc/self/limits"));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = limits.readAll().split('\n');
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [](const QByteArray& l) { return l.startsWith("Max core file size"); });
        QVERIFY(line != lines.end());
        QCOMPARE(line->simplified(), QByteArray("Max core file size 0 0 bytes"));
    }
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "tst_processhardening.moc"
