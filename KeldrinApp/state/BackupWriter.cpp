#include "BackupWriter.h"

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/BackupPassword.h>
#include <KeldrinCore/VaultError.h>
#include <KeldrinCore/Wipe.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KeldrinCore;

namespace BackupWriter {

const QString noFolderText = QStringLiteral("未选择备份文件夹");
const QString folderGoneText = QStringLiteral("找不到备份文件夹");
const QString notFolderText = QStringLiteral("备份位置不是文件夹");
const QString notWritableText = QStringLiteral("备份文件夹无法写入");
const QString diskFullText = QStringLiteral("磁盘空间不足");
const QString writeFailedText = QStringLiteral("无法写入备份文件");
const QString noPasswordText = QStringLiteral("钥匙环中没有备份密码");
const QString differsText = QStringLiteral("读回的备份与账号不一致");

namespace {

QMutex hookMutex;
std::function<void(QList<Account>&)> readBackHook;

// Only names this writer gives: a manual export ("keldrin-backup-2026-03-09.json") or anything
// else in the folder is never pruned.
const QRegularExpression ownName(QStringLiteral("^keldrin-backup-(\\d{8}-\\d{6})(?:-(\\d+))?\\.json$"));

QString problemOf(int error)
{
    switch (error) {
    case ENOENT:
        return folderGoneText;
    case ENOTDIR:
        return notFolderText;
    case EACCES:
    case EPERM:
    case EROFS:
        return notWritableText;
    case ENOSPC:
    case EDQUOT:
        return diskFullText;
    default:
        return writeFailedText;
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, at, size_t(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += done;
        left -= done;
    }
    return true;
}

// The number after the newest backup of that second, so the new one sorts last even where an
// older name was freed by pruning.
int nextNumber(const QString& folder, const QDateTime& at)
{
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int highest = 0;
    for (const QString& name : backups(folder)) {
        const QRegularExpressionMatch match = ownName.match(name);
        if (match.captured(1) == stamp)
            highest = std::max(highest, match.hasCaptured(2) ? match.captured(2).toInt() : 1);
    }
    return highest + 1;
}

// Moves the temporary file to the first free name from there; never replaces a file. Sets errno
// on failure.
std::optional<QString> placeUnderNewName(const QString& folder, const QByteArray& temporary, const QDateTime& at)
{
    const int first = nextNumber(folder, at);
    for (int number = first; number < first + 1000; ++number) {
        const QString name = fileName(at, number);
        const QByteArray target = QFile::encodeName(QDir(folder).filePath(name));
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        // A file system without the no-replace rename: a hard link cannot replace either.
        if (::link(temporary.constData(), target.constData()) == 0) {
            ::unlink(temporary.constData());
            return name;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// Same codes, same names: what the file must give back. Identifiers and creation times are not
// in the format; a counter-based account's period is not either.
bool same(const Account& wanted, const Account& back)
{
    Account got = back;  // shares its secret with a list wiped later
    got.id = wanted.id;
    got.createdAt = wanted.createdAt;
    if (wanted.isCounterBased())
        got.period = wanted.period;
    return got == wanted;
}

// Every account comes back, in order, except those a reader cannot keep (a secret that does not
// decode, say), and exactly as many of those as the reader names.
bool readsBackAs(const QList<Account>& wanted, const BackupContents& back)
{
    qsizetype next = 0;
    qsizetype missing = 0;
    for (const Account& account : wanted) {
        if (next < back.accounts.size() && same(account, back.accounts[next]))
            ++next;
        else
            ++missing;
    }
    return next == back.accounts.size() && missing == back.skipped.size();
}

Outcome failure(const QString& problem)
{
    return Outcome{QString(), problem};
}

Outcome seal(Job& job, QString& password)
{
    if (job.folder.isEmpty())
        return failure(noFolderText);
    struct stat folderStat {};
    if (::stat(QFile::encodeName(job.folder).constData(), &folderStat) != 0)
        return failure(problemOf(errno));
    if (!S_ISDIR(folderStat.st_mode))
        return failure(notFolderText);

    QByteArray sealed = Backup::exportAegis(job.accounts, password);

    // The temporary file is made 0600 by mkostemp, before any byte reaches it.
    QByteArray temporary = QFile::encodeName(QDir(job.folder).filePath(QStringLiteral(".keldrin-backup-XXXXXX")));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        wipe(sealed);
        return failure(problemOf(error));
    }
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, sealed) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    std::optional<QString> name;
    if (ok) {
        name = placeUnderNewName(job.folder, temporary, job.at);
        error = errno;
    }
    if (!name) {
        ::unlink(temporary.constData());
        wipe(sealed);
        return failure(problemOf(error));
    }
    const QString path = QDir(job.folder).filePath(*name);
    if (const int dir = ::open(QFile::encodeName(job.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    wipe(sealed);

    // What is on the disk now, not what was meant to be.
    QFile written(path);
    QByteArray stored;
    if (written.open(QIODevice::ReadOnly))
        stored = written.readAll();
    bool same = false;
    try {
        BackupContents contents = Backup::read(stored, password);
        {
            QMutexLocker lock(&hookMutex);
            if (readBackHook)
                readBackHook(contents.accounts);
        }
        same = readsBackAs(job.accounts, contents);
        wipeSecrets(contents.accounts);
    } catch (...) {
        same = false;
    }
    if (!same) {
        // A backup that does not open as the list is worse than none: the next restore would pick it.
        QFile::remove(path);
        return failure(differsText);
    }

    // Only now may older ones go; never the one just made, even where a clock set back names it
    // older than the rest.
    QStringList others = backups(job.folder);
    others.removeAll(*name);
    for (qsizetype i = 0; i + job.keep <= others.size(); ++i)
        QFile::remove(QDir(job.folder).filePath(others[i]));
    return Outcome{path, QString()};
}

}  // namespace

QList<Account> ownCopies(const QList<Account>& accounts)
{
    QList<Account> copies;
    copies.reserve(accounts.size());
    for (const Account& account : accounts) {
        Account copy = account;
        copy.secret = QString(account.secret.constData(), account.secret.size());
        copies.append(std::move(copy));
    }
    return copies;
}

Outcome run(Job job)
{
    Outcome outcome;
    std::optional<QString> password;
    try {
        password = BackupPassword::read();
    } catch (const VaultError& error) {
        outcome = failure(error.errorDescription());
    }
    if (password && !password->isEmpty()) {
        try {
            outcome = seal(job, *password);
        } catch (...) {
            outcome = failure(writeFailedText);
        }
    } else if (outcome.problem.isEmpty()) {
        outcome = failure(noPasswordText);
    }
    if (password)
        wipe(*password);
    wipeSecrets(job.accounts);
    scrubStack();
    return outcome;
}

QString fileName(const QDateTime& at, int number)
{
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return number <= 1 ? QStringLiteral("keldrin-backup-%1.json").arg(stamp)
                       : QStringLiteral("keldrin-backup-%1-%2.json").arg(stamp).arg(number);
}

QStringList backups(const QString& folder)
{
    struct Found {
        QString name;
        QString stamp;
        int number;
    };
    QList<Found> found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = ownName.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        found.append(Found{entry.fileName(), match.captured(1), match.hasCaptured(2) ? match.captured(2).toInt() : 1});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    QStringList names;
    for (const Found& each : found)
        names.append(each.name);
    return names;
}

void setReadBackHook(std::function<void(QList<Account>&)> hook)
{
    QMutexLocker lock(&hookMutex);
    readBackHook = std::move(hook);
}

}  // namespace BackupWriter
