#pragma once

#include <KeldrinCore/Models.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One automatic backup, start to end, on a worker thread: the password from its keyring item,
// the encrypted Aegis vault of the accounts written beside the others under a new name
// (a temporary file renamed into place, 0600 before any byte), read back with the password and
// compared account by account, and only then the oldest backups beyond `keep` deleted. Touches
// no state; every secret it held is wiped before it returns.
namespace BackupWriter {

struct Job {
    QList<KeldrinCore::Account> accounts;  // in display order; their own copies, wiped after
    QString folder;
    int keep = 10;
    QDateTime at;  // local time, names the file
};

struct Outcome {
    QString file;     // the backup written and verified; empty on failure
    QString problem;  // why it failed, for "自动备份失败：…"; empty on success
};

// Texts of the failures, each the part after "自动备份失败：".
extern const QString noFolderText;        // "未选择备份文件夹"
extern const QString folderGoneText;      // "找不到备份文件夹"
extern const QString notFolderText;       // "备份位置不是文件夹"
extern const QString notWritableText;     // "备份文件夹无法写入"
extern const QString diskFullText;        // "磁盘空间不足"
extern const QString writeFailedText;     // "无法写入备份文件"
extern const QString noPasswordText;      // "钥匙环中没有备份密码"
extern const QString differsText;         // "读回的备份与账号不一致"

// Copies of the accounts whose secrets share no buffer with the originals, so the job can wipe
// them whatever the list in memory does meanwhile.
QList<KeldrinCore::Account> ownCopies(const QList<KeldrinCore::Account>& accounts);

Outcome run(Job job);

// "keldrin-backup-YYYYMMDD-HHMMSS.json", then "-2", "-3"… for the second and later at that time.
QString fileName(const QDateTime& at, int number = 1);
// The automatic backups in the folder, oldest first; no other file.
QStringList backups(const QString& folder);

// For tests: called with the accounts read back, before they are compared.
void setReadBackHook(std::function<void(QList<KeldrinCore::Account>&)> hook);

}  // namespace BackupWriter
