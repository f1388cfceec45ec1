// Locks after a normal session and searches the process's own writable memory for the secrets
// of the vault. The secrets reach this process only through the vault: the test keeps each one as
// two halves and never as a whole, so any whole copy it finds belongs to the application.
#include "../support/AppFixture.h"
#include "../support/KeyringControl.h"

#include <state/AppState.h>
#include <export/ExportSession.h>
#include <import/ImportLauncher.h>

#include <KeldrinCore/AutoBackupSettings.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/BackupPassword.h>
#include <KeldrinCore/TOTP.h>
#include <KeldrinCore/Vault.h>
#include <KeldrinCore/Wipe.h>
#include <platform/ProcessHardening.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <stdlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace KeldrinCore;

namespace {

// One secret in two halves, in each form the application may hold it.
struct Halves {
    QByteArray head;
    QByteArray tail;
};

struct Secret {
    Halves utf8;   // Base32 text
    Halves utf16;  // the same text as QString holds it
    Halves key;    // the decoded key bytes
};

QByteArray randomBase32(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out(length, Qt::Uninitialized);
    for (char& c : out)
        c = alphabet[QRandomGenerator::global()->bounded(32)];
    return out;
}

QByteArray utf16(const QByteArray& latin1)
{
    QByteArray out;
    for (char c : latin1)
        out.append(c).append('\0');
    return out;
}

Secret makeSecret()
{
    // 16 Base32 characters are exactly 10 bytes, so each half decodes on its own.
    Secret secret;
    secret.utf8 = {randomBase32(16), randomBase32(16)};
    secret.utf16 = {utf16(secret.utf8.head), utf16(secret.utf8.tail)};
    QString head = QString::fromLatin1(secret.utf8.head);
    QString tail = QString::fromLatin1(secret.utf8.tail);
    secret.key = {*Base32::decode(head), *Base32::decode(tail)};
    wipe(head);
    wipe(tail);
    return secret;
}

// Stores the document through secret-tool, written to its input piece by piece, so that no
// buffer of this process ever holds a whole secret.
bool storePieces(const QList<QByteArray>& pieces)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const QByteArray id = KELDRIN_APP_ID;
    char* argv[] = {const_cast<char*>("secret-tool"), const_cast<char*>("store"), const_cast<char*>("--label=vault"),
                    const_cast<char*>("service"), const_cast<char*>(id.constData()), const_cast<char*>("account"),
                    const_cast<char*>("vault"), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "secret-tool", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    bool written = spawned == 0;
    for (const QByteArray& piece : pieces) {
        if (written && write(fds[1], piece.constData(), size_t(piece.size())) != piece.size())
            written = false;
    }
    close(fds[1]);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && written && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// Counts whole occurrences (head directly followed by tail) in every writable mapping.
class MemoryScan {
public:
    static constexpr size_t chunk = 1 << 20;

    MemoryScan()
    {
        m_buffer = static_cast<char*>(mmap(nullptr, chunk + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                                           -1, 0));
    }
    ~MemoryScan()
    {
        if (m_buffer != MAP_FAILED) {
            explicit_bzero(m_buffer, chunk + 4096);
            munmap(m_buffer, chunk + 4096);
        }
    }

    bool ok() const { return m_buffer != MAP_FAILED; }

    int count(const QList<Halves>& needles)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> lines = maps.readAll().split('\n');
        size_t longest = 0;
        for (const Halves& needle : needles)
            longest = std::max(longest, size_t(needle.head.size() + needle.tail.size()));
        int found = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2 || fields[1].size() < 2 || fields[1][1] != 'w')
                continue;
            if (line.contains("[vvar]") || line.contains("[vsyscall]"))
                continue;
            const QList<QByteArray> range = fields[0].split('-');
            const quintptr start = range[0].toULongLong(nullptr, 16);
            const quintptr end = range[1].toULongLong(nullptr, 16);
            const quintptr self = quintptr(m_buffer);
            if (start <= self && self < end)
                continue;  // the scan's own window
            // Overlapping windows, so an occurrence across a window edge is seen once.
            for (quintptr at = start; at < end; at += chunk) {
                const size_t want = std::min<size_t>(end - at, chunk + longest);
                // Read as a process reads its own memory: /proc/self/mem of a process made
                // non-dumpable opens for root alone.
                iovec local{m_buffer, want};
                iovec remote{reinterpret_cast<void*>(at), want};
                const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
                if (got <= 0)
                    break;
                const size_t limit = std::min<size_t>(size_t(got), chunk);  // starts inside this window
                found += matches(size_t(got), limit, needles);
            }
        }
        explicit_bzero(m_buffer, chunk + 4096);
        return found;
    }

private:
    int matches(size_t size, size_t startsBefore, const QList<Halves>& needles) const
    {
        int found = 0;
        for (const Halves& needle : needles) {
            const size_t head = size_t(needle.head.size());
            const size_t tail = size_t(needle.tail.size());
            for (size_t i = 0; i < startsBefore && i + head + tail <= size;) {
                const void* hit = memmem(m_buffer + i, size - i, needle.head.constData(), head);
                if (!hit)
                    break;
                const size_t at = size_t(static_cast<const char*>(hit) - m_buffer);
                if (at >= startsBefore || at + head + tail > size)
                    break;
                if (memcmp(m_buffer + at + head, needle.tail.constData(), tail) == 0)
                    ++found;
                i = at + 1;
            }
        }
        return found;
    }

    char* m_buffer = static_cast<char*>(MAP_FAILED);
};

// A password in halves, and in the forms the application may hold it (typed as UTF-16, handed to
// PAM or a key derivation as UTF-8).
struct Password {
    QByteArray head;
    QByteArray tail;
    QList<Halves> forms() const { return {{head, tail}, {utf16(head), utf16(tail)}}; }
    // The one whole copy the test makes, to be handed over with std::move.
    QString whole() const { return QString::fromLatin1(head) + QString::fromLatin1(tail); }
};

// The device password the test session set, taken in halves; the environment's copy is zeroed
// so that every whole copy left is the application's.
Password takeDevicePassword()
{
    Password password;
    char* value = getenv("KELDRIN_TEST_PAM_PASSWORD");
    if (!value)
        return password;
    const size_t length = strlen(value);
    password.head = QByteArray(value, qsizetype(length / 2));
    password.tail = QByteArray(value + length / 2, qsizetype(length - length / 2));
    explicit_bzero(value, length);
    return password;
}

// Answers the device-owner prompt as a person types: one whole copy, handed over.
QMetaObject::Connection answerWith(AppState& state, const Password& password)
{
    Platform::AuthPrompt* prompt = state.authPrompt();
    return QObject::connect(prompt, &Platform::AuthPrompt::asked, prompt,
                            [prompt, password] { prompt->submit(password.whole()); });
}

// The vault's three accounts, stored piece by piece; the secrets come back for the scan.
QList<Secret> storeVault()
{
    QList<Secret> secrets{makeSecret(), makeSecret(), makeSecret()};
    // The document with a marker where each secret goes, cut at the markers.
    const QString marker = QStringLiteral("MARKERMARKERMARK");
    QJsonArray array;
    const QStringList issuers{QStringLiteral("Acme"), QStringLiteral("Bank"), QStringLiteral("Cloud")};
    for (int i = 0; i < 3; ++i)
        array.append(Account(QUuid::createUuid(), issuers[i], QStringLiteral("user"), marker, OtpAlgorithm::sha1, 6, 30,
                             i == 1 ? OtpType::hotp : OtpType::totp, 0, Date{700000000})
                         .toJson());
    const QByteArray document = QJsonDocument(QJsonObject{{QStringLiteral("format"), 2}, {QStringLiteral("accounts"), array}})
                                    .toJson(QJsonDocument::Compact);
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (const Secret& secret : secrets) {
        const qsizetype at = document.indexOf(marker.toLatin1(), from);
        if (at < 0)
            return {};
        pieces << document.mid(from, at - from) << secret.utf8.head << secret.utf8.tail;
        from = at + marker.size();
    }
    pieces << document.mid(from);
    return storePieces(pieces) ? secrets : QList<Secret>{};
}

void forget(QList<Secret>& secrets)
{
    for (Secret& secret : secrets) {
        for (Halves* halves : {&secret.utf8, &secret.utf16, &secret.key}) {
            wipe(halves->head);
            wipe(halves->tail);
        }
    }
}

}  // namespace

class TestLockWipe : public QObject {
    Q_OBJECT

private slots:
    // As the application does first thing.
    void initTestCase()
    {
        Platform::hardenProcess();
        m_device = takeDevicePassword();
        QVERIFY(!m_device.head.isEmpty());
    }

    void init()
    {
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(KeyringControl::unlockDefaultCollection(qgetenv("KELDRIN_TEST_KEYRING_PASSWORD")));
        Vault::deleteAll();
    }

    void nothingSecretLeftAfterLock()
    {
        QList<Secret> secrets = storeVault();
        QVERIFY(!secrets.isEmpty());

        QList<Halves> needles;
        for (const Secret& secret : secrets)
            needles << secret.utf8 << secret.utf16 << secret.key;
        MemoryScan scan;
        QVERIFY(scan.ok());

        {
            Fixture f;
            QVERIFY(unlock(f));
            QCOMPARE(f.state.accounts().size(), 3);
            // What a person does: codes shown, a search, a counter advanced (a vault write),
            // a delete asked for and cancelled.
            for (int row = 0; row < f.state.model()->rowCount(); ++row)
                QVERIFY(!f.state.model()->data(f.state.model()->index(row), AccountListModel::CodeRole).toString().isEmpty());
            f.state.setSearchQuery(QStringLiteral("a"));
            f.state.setSearchQuery(QString());
            f.state.advance(f.state.accounts()[1].id);
            QVERIFY(f.settle());
            f.state.requestDelete(f.state.accounts()[0].id);
            // An export of each kind, as the export sheet makes them: the codes stay on show.
            QTemporaryDir files;
            ExportSession exports;
            exports.setState(&f.state);
            QSignalSpy written(&exports, &ExportSession::finished);
            exports.setChoice(ExportSession::Links);
            exports.writeLinks(QUrl::fromLocalFile(files.filePath(QStringLiteral("links.txt"))));
            QCOMPARE(written.size(), 1);
            exports.setChoice(ExportSession::Encrypted);
            exports.writeEncrypted(QUrl::fromLocalFile(files.filePath(QStringLiteral("backup.json"))),
                                   QStringLiteral("export password"));
            QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 20000);
            QVERIFY(written.at(0).at(0).toBool() && written.at(1).at(0).toBool());
            exports.setChoice(ExportSession::Migration);
            exports.showCodes(400);
            QCOMPARE(exports.pageCount(), 1);

            // The scan can see them while unlocked.
            const int unlocked = scan.count(needles);
            qInfo("copies while unlocked: %d", unlocked);
            QVERIFY(unlocked > 0);

            f.state.lock();
            QTest::qWait(3000);
            QThreadPool::globalInstance()->waitForDone();
            const int afterLock = scan.count(needles);
            qInfo("copies 3 s after locking: %d", afterLock);
            QCOMPARE(afterLock, 0);
        }
        forget(secrets);
    }

    // Locking from a layer that is up, as the shortcut does over any sheet: the layer goes with
    // everything it read, and neither an account's secret nor a password stays in memory.
    void nothingLeftWhateverWasOpen_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::newRow("backup preview") << QStringLiteral("preview");
        QTest::newRow("backup password asked again") << QStringLiteral("password");
        QTest::newRow("re-authentication asked") << QStringLiteral("reauth");
    }
    void nothingLeftWhateverWasOpen()
    {
        QFETCH(QString, layer);
        QList<Secret> secrets = storeVault();
        QVERIFY(!secrets.isEmpty());
        const Password backupPassword{randomBase32(10), randomBase32(10)};
        QList<Halves> needles;
        for (const Secret& secret : secrets)
            needles << secret.utf8 << secret.utf16 << secret.key;
        needles << backupPassword.forms() << m_device.forms();
        MemoryScan scan;
        QVERIFY(scan.ok());
        {
            Fixture f;
            QVERIFY(unlock(f));
            QTemporaryDir files;
            const QUrl backupFile = QUrl::fromLocalFile(files.filePath(QStringLiteral("backup.json")));
            {
                // A backup of the accounts with its own password, to be opened again below.
                ExportSession exports;
                exports.setState(&f.state);
                QSignalSpy written(&exports, &ExportSession::finished);
                exports.setChoice(ExportSession::Encrypted);
                exports.writeEncrypted(backupFile, backupPassword.whole());
                QVERIFY(written.wait(20000));
                QVERIFY(written.at(0).at(0).toBool());
            }
            ImportLauncher launcher(&f.state);
            launcher.open(ImportTab::backup);
            QVERIFY(launcher.session());
            BackupImport* backup = launcher.session()->backup();
            backup->open(backupFile);
            QVERIFY(QTest::qWaitFor([backup] { return backup->stage() == BackupImport::NeedsPassword; }, 10000));
            backup->unlock(backupPassword.whole());
            QVERIFY(QTest::qWaitFor([backup] { return backup->stage() == BackupImport::Preview; }, 20000));
            QCOMPARE(backup->names().size(), 3);
            if (layer == QStringLiteral("password")) {
                // Back to its password: the file is open again and the password asked for.
                backup->open(backupFile);
                QVERIFY(QTest::qWaitFor([backup] { return backup->stage() == BackupImport::NeedsPassword; }, 10000));
            } else if (layer == QStringLiteral("reauth")) {
                f.state.setImporting(false);
                QVERIFY(QTest::qWaitFor([&launcher] { return !launcher.session(); }, 5000));
                // The export asks again; this time the prompt is left waiting.
                QObject::disconnect(m_answer);
                f.state.requestExport();
                QVERIFY(QTest::qWaitFor([&f] { return f.state.authPrompt()->asking(); }, 10000));
            }
            QVERIFY(scan.count(needles) > 0);

            f.state.lock();
            QVERIFY(!f.state.isImporting());
            QTest::qWait(3000);
            QThreadPool::globalInstance()->waitForDone();
            QCOMPARE(scan.count(needles), 0);
        }
        forget(secrets);
    }

    // Locking while an automatic backup runs: it finishes with its own copies of the accounts and
    // the password it read from the keyring, and wipes them; none of it is left 3 s on, and
    // nothing new starts while locked.
    void nothingLeftOfABackupInProgress()
    {
        QList<Secret> secrets = storeVault();
        QVERIFY(!secrets.isEmpty());
        const Password backupPassword{randomBase32(10), randomBase32(10)};
        {
            QString whole = backupPassword.whole();
            BackupPassword::store(whole);
            wipe(whole);
        }
        QList<Halves> needles;
        for (const Secret& secret : secrets)
            needles << secret.utf8 << secret.utf16 << secret.key;
        needles << backupPassword.forms();
        MemoryScan scan;
        QVERIFY(scan.ok());
        QTemporaryDir folder;
        {
            Fixture f;
            QVERIFY(unlock(f));
            AutoBackup* backups = f.state.autoBackup();
            QSignalSpy ended(backups, &AutoBackup::resultChanged);
            backups->setSettings({true, folder.path(), AutoBackupSettings::defaultKeep});
            QVERIFY(ended.wait(20000));
            QVERIFY(!backups->failing());
            // A change, and its backup under way when the lock comes.
            f.state.advance(f.state.accounts()[1].id);
            QVERIFY(f.settle());
            backups->backUpNow();
            QVERIFY(backups->running());
            f.state.lock();
            QTest::qWait(3000);
            QThreadPool::globalInstance()->waitForDone();
            QCOMPARE(ended.size(), 2);
            QVERIFY(!backups->failing());
            QVERIFY(!backups->pending());
            QCOMPARE(scan.count(needles), 0);
            backups->setSettings({});
        }
        BackupPassword::remove();
        forget(secrets);
    }

private:
    bool unlock(Fixture& f)
    {
        m_answer = answerWith(f.state, m_device);
        f.state.unlock();
        return QTest::qWaitFor([&f] { return !f.state.locked() && !f.state.busy(); }, 10000);
    }

    Password m_device;
    QMetaObject::Connection m_answer;
};

QTEST_MAIN(TestLockWipe)
#include "tst_lockwipe.moc"
