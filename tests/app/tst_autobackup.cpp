// Automatic backups on the test session's real keyring: the sheet's session turns them on (the
// device owner asked again through PAM), changes go to the vault, and each backup lands in the
// folder, is checked by an Aegis reader that is not ours, and leaves other files alone.
#include "../support/AppFixture.h"
#include "../support/KeyringControl.h"

#include <export/AutoBackupSession.h>
#include <state/AppState.h>
#include <state/BackupWriter.h>

#include <KeldrinCore/AutoBackupSettings.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/BackupPassword.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace KeldrinCore;

namespace {

const QString backupPassword = QStringLiteral("auto-backup-test-1");

Account make(const QString& issuer, const QString& label, OtpType type = OtpType::totp)
{
    return Account(QUuid::createUuid(), issuer, label, Base32::encode(issuer.toUtf8() + label.toUtf8()), OtpAlgorithm::sha1,
                   6, 30, type, type == OtpType::hotp ? 3 : 0, Date{700000000.5});
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

// The automatic backups in the folder, oldest first: by time, then by the number after it.
QStringList ownBackups(const QString& folder)
{
    static const QRegularExpression automatic(QStringLiteral("^keldrin-backup-(\\d{8}-\\d{6})(?:-(\\d+))?\\.json$"));
    QStringList names = QDir(folder).entryList(QDir::Files).filter(automatic);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QRegularExpressionMatch x = automatic.match(a);
        const QRegularExpressionMatch y = automatic.match(b);
        return std::pair(x.captured(1), x.captured(2).isEmpty() ? 1 : x.captured(2).toInt())
            < std::pair(y.captured(1), y.captured(2).isEmpty() ? 1 : y.captured(2).toInt());
    });
    return names;
}

// The fixtures' own Aegis decoder, written from Aegis's format notes: issuer, name and secret of
// each entry, in file order.
std::optional<QStringList> readElsewhere(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KELDRIN_FIXTURES "/backup/make_fixtures.py"), QStringLiteral("aegis-decrypt"), file,
                  backupPassword});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return std::nullopt;
    QStringList entries;
    for (const QJsonValue& entry : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        const QJsonObject object = entry.toObject();
        entries << object.value(QStringLiteral("issuer")).toString() + QLatin1Char('/')
                       + object.value(QStringLiteral("name")).toString() + QLatin1Char('/')
                       + object.value(QStringLiteral("info")).toObject().value(QStringLiteral("secret")).toString().remove(QLatin1Char('='));
    }
    return entries;
}

QStringList described(const QList<Account>& accounts)
{
    QStringList out;
    for (const Account& account : accounts)
        out << account.issuer + QLatin1Char('/') + account.label + QLatin1Char('/') + QString(account.secret).remove(QLatin1Char('='));
    return out;
}

}  // namespace

class TestAutoBackup : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(KeyringControl::unlockDefaultCollection(qgetenv("KELDRIN_TEST_KEYRING_PASSWORD")));
        Vault::deleteAll();
        BackupPassword::remove();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName()).clear();
        BackupWriter::setReadBackHook({});
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("backups-%1").arg(++m_round));
        QVERIFY(QDir().mkpath(m_folder));
    }

    // The sheet's way in: the owner authenticates, the password goes to the keyring, a first
    // backup follows. Then a burst of 50 imports and four more changes: one backup each, the
    // oldest pruned down to `keep`, every file 0600, and the newest holds the list as another
    // reader sees it. Files that are not automatic backups stay, a manual export included.
    void keepsTheNewestVerifiedBackups()
    {
        Fixture f;
        QVERIFY(f.unlock());
        QVERIFY(f.state.add({make(QStringLiteral("Acme"), QStringLiteral("alice"))}) == 1);
        QVERIFY(f.settle());
        // All at one second: the names take -2, -3 and so on.
        f.state.autoBackup()->setClockForTests([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 30, 15)); });
        QFile::copy(QStringLiteral(KELDRIN_FIXTURES "/backup/aegis-plain.json"),
                    QDir(m_folder).filePath(QStringLiteral("keldrin-backup-2026-03-09.json")));
        QFile notes(QDir(m_folder).filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("kept") == 4);
        notes.close();

        AutoBackup* backups = f.state.autoBackup();
        QSignalSpy ended(backups, &AutoBackup::resultChanged);
        AutoBackupSession session;
        session.setState(&f.state);
        session.setEnabled(true);
        QCOMPARE(session.problem(QString(), QString()), AutoBackupSession::noFolderText);
        session.setFolderUrl(QUrl::fromLocalFile(m_folder));
        session.setKeep(3);
        QVERIFY(session.passwordNeeded());
        QCOMPARE(session.problem(QStringLiteral("short"), QStringLiteral("short")), QStringLiteral("密码至少需要 8 个字符"));
        QSignalSpy saved(&session, &AutoBackupSession::saved);
        session.apply(backupPassword, backupPassword);
        QVERIFY(saved.wait(20000));
        QVERIFY(QTest::qWaitFor([&] { return ended.size() == 1; }, 20000));
        QVERIFY(!backups->failing());
        QCOMPARE(AutoBackupSettings::load(), (AutoBackupSettings::Values{true, m_folder, 3}));

        // A burst: each import pushes the backup back, so it comes once.
        for (int i = 0; i < 50; ++i)
            f.state.add({make(QStringLiteral("Burst"), QStringLiteral("user%1").arg(i))});
        QVERIFY(QTest::qWaitFor([&] { return ended.size() == 2; }, 30000));
        QTest::qWait(int(AutoBackup::quietTime.count()) + 500);
        QCOMPARE(ended.size(), 2);
        for (int change = 0; change < 4; ++change) {
            f.state.add({make(QStringLiteral("Change"), QStringLiteral("c%1").arg(change), OtpType::hotp)});
            QVERIFY(QTest::qWaitFor([&] { return ended.size() == 3 + change; }, 30000));
            QVERIFY2(!backups->failing(), qPrintable(backups->problem()));
        }

        const QStringList kept = ownBackups(m_folder);
        QCOMPARE(kept, (QStringList{QStringLiteral("keldrin-backup-20260504-093015-4.json"),
                                    QStringLiteral("keldrin-backup-20260504-093015-5.json"),
                                    QStringLiteral("keldrin-backup-20260504-093015-6.json")}));
        for (const QString& name : kept)
            QCOMPARE(modeOf(QDir(m_folder).filePath(name)), mode_t(0600));
        QVERIFY(QFile::exists(QDir(m_folder).filePath(QStringLiteral("notes.txt"))));
        QVERIFY(QFile::exists(QDir(m_folder).filePath(QStringLiteral("keldrin-backup-2026-03-09.json"))));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 5);  // no temporary left

        const std::optional<QStringList> newest = readElsewhere(QDir(m_folder).filePath(kept.last()));
        QVERIFY(newest);
        QCOMPARE(f.state.accountCount(), 55);
        QVERIFY(*newest == described(f.state.accounts()));
        QCOMPARE(f.state.backupReminder(), QStringLiteral("上次备份：2026-05-04 09:30"));

        // A clock set back names the next one older than the rest: it stays all the same.
        backups->setClockForTests([] { return QDateTime(QDate(2026, 5, 4), QTime(8, 0, 0)); });
        f.state.add({make(QStringLiteral("Earlier"), QStringLiteral("clock"))});
        QVERIFY(QTest::qWaitFor([&] { return ended.size() == 7; }, 30000));
        QVERIFY(!backups->failing());
        QCOMPARE(ownBackups(m_folder), (QStringList{QStringLiteral("keldrin-backup-20260504-080000.json"),
                                                    QStringLiteral("keldrin-backup-20260504-093015-5.json"),
                                                    QStringLiteral("keldrin-backup-20260504-093015-6.json")}));
    }

    // A failure shows until a backup succeeds; the change itself is stored all the same.
    void failureShowsUntilRetrySucceeds_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("problem");
        QTest::newRow("folder replaced by a file") << QStringLiteral("file") << BackupWriter::notFolderText;
        QTest::newRow("folder gone") << QStringLiteral("gone") << BackupWriter::folderGoneText;
        QTest::newRow("folder read-only") << QStringLiteral("read-only") << BackupWriter::notWritableText;
        QTest::newRow("password item gone") << QStringLiteral("password") << BackupWriter::noPasswordText;
    }
    void failureShowsUntilRetrySucceeds()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, problem);
        if (breakage == QStringLiteral("read-only") && ::geteuid() == 0)
            QSKIP("permissions do not stop root");
        Fixture f;
        QVERIFY(f.unlock());
        AutoBackup* backups = f.state.autoBackup();
        QSignalSpy ended(backups, &AutoBackup::resultChanged);
        BackupPassword::store(backupPassword);
        backups->setSettings({true, m_folder, 10});
        QVERIFY(ended.wait(20000));
        QVERIFY(!backups->failing());
        const QStringList before = ownBackups(m_folder);
        QCOMPARE(before.size(), 1);

        const QString moved = m_folder + QStringLiteral(".away");
        if (breakage == QStringLiteral("file") || breakage == QStringLiteral("gone")) {
            QVERIFY(QDir().rename(m_folder, moved));
            if (breakage == QStringLiteral("file")) {
                QFile file(m_folder);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        } else if (breakage == QStringLiteral("read-only")) {
            QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            BackupPassword::remove();
        }
        const Account added = make(QStringLiteral("Later"), QStringLiteral("dave"));
        QCOMPARE(f.state.add({added}), 1);
        QVERIFY(ended.wait(30000));
        QVERIFY(backups->failing());
        QCOMPARE(backups->bannerText(), AutoBackup::failedPrefix + problem);
        QCOMPARE(f.state.backupReminder(), QStringLiteral("自动备份失败"));
        // Neither the list nor the vault know of it.
        QVERIFY(f.settle());
        QVERIFY(f.state.accounts().contains(added));

        if (breakage == QStringLiteral("file") || breakage == QStringLiteral("gone")) {
            QFile::remove(m_folder);
            QVERIFY(QDir().rename(moved, m_folder));
        } else if (breakage == QStringLiteral("read-only")) {
            QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        } else {
            BackupPassword::store(backupPassword);
        }
        backups->backUpNow();  // "重试"
        QVERIFY(ended.wait(30000));
        QVERIFY2(!backups->failing(), qPrintable(backups->problem()));
        QVERIFY(f.state.backupReminder().startsWith(QStringLiteral("上次备份：")));
        QCOMPARE(ownBackups(m_folder).size(), 2);
    }

    // A backup that does not read back as the list is reported and removed, and is no reason to
    // let an older one go.
    void readBackThatDiffersDeletesNothing()
    {
        Fixture f;
        QVERIFY(f.unlock());
        QCOMPARE(f.state.add({make(QStringLiteral("Acme"), QStringLiteral("alice"))}), 1);
        AutoBackup* backups = f.state.autoBackup();
        QSignalSpy ended(backups, &AutoBackup::resultChanged);
        BackupPassword::store(backupPassword);
        backups->setSettings({true, m_folder, 1});
        QVERIFY(ended.wait(20000));
        QVERIFY(!backups->failing());
        const QStringList before = ownBackups(m_folder);
        QCOMPARE(before.size(), 1);

        BackupWriter::setReadBackHook([](QList<Account>& back) {
            if (!back.isEmpty())
                back.last().label += QStringLiteral("x");
        });
        f.state.add({make(QStringLiteral("Bank"), QStringLiteral("bob"))});
        QVERIFY(ended.wait(30000));
        QCOMPARE(backups->problem(), BackupWriter::differsText);
        QCOMPARE(ownBackups(m_folder), before);
        BackupWriter::setReadBackHook({});
    }

    // Quitting finishes the backup a change is waiting for, without its quiet time.
    void quitFinishesThePendingBackup()
    {
        Fixture f;
        QVERIFY(f.unlock());
        BackupPassword::store(backupPassword);
        AutoBackup* backups = f.state.autoBackup();
        QSignalSpy ended(backups, &AutoBackup::resultChanged);
        backups->setSettings({true, m_folder, 10});
        QVERIFY(ended.wait(20000));
        const Account last = make(QStringLiteral("Last"), QStringLiteral("erin"));
        // Quit at once: the vault write is still on its way, its backup not even waiting yet.
        QCOMPARE(f.state.add({last}), 1);
        QVERIFY(f.state.finishWrites(QDeadlineTimer(std::chrono::seconds(20))));
        QVERIFY(!backups->pending());
        QCOMPARE(ended.size(), 2);
        const QStringList kept = ownBackups(m_folder);
        QCOMPARE(kept.size(), 2);
        const std::optional<QStringList> newest = readElsewhere(QDir(m_folder).filePath(kept.last()));
        QVERIFY(newest && newest->contains(described({last}).first()));
    }

    // Locked, nothing starts: a change that reached the vault meanwhile is backed up on unlock.
    void noBackupWhileLocked()
    {
        Fixture f;
        QVERIFY(f.unlock());
        BackupPassword::store(backupPassword);
        AutoBackup* backups = f.state.autoBackup();
        QSignalSpy ended(backups, &AutoBackup::resultChanged);
        backups->setSettings({true, m_folder, 10});
        QVERIFY(ended.wait(20000));
        QCOMPARE(f.state.add({make(QStringLiteral("Acme"), QStringLiteral("alice"))}), 1);
        f.state.lock();
        QTest::qWait(int(AutoBackup::quietTime.count()) + 1000);
        QCOMPARE(ended.size(), 1);
        QVERIFY(f.state.finishWrites(QDeadlineTimer(std::chrono::seconds(20))));
        QCOMPARE(ended.size(), 1);
        QVERIFY(f.unlock());
        QVERIFY(ended.wait(20000));
        QCOMPARE(ownBackups(m_folder).size(), 2);
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    int m_round = 0;
};

QTEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
