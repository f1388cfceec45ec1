#pragma once

#include <KeldrinCore/ImportError.h>
#include <KeldrinCore/Models.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace KeldrinCore {

enum class BackupFormat { aegis, twoFas, andOtp, freeOtpPlus, bitwarden, enteAuth,
                          protonAuthenticator, authenticatorPro, linkList };

struct BackupContents {
    BackupFormat format = BackupFormat::linkList;
    QList<Account> accounts;  // in the file's order, normalised like accounts from links
    QStringList skipped;      // "issuer (label)：why" of each entry that cannot be kept
};

// Other authenticators' backup files in. A file that cannot be decrypted or parsed yields nothing:
// either every readable entry comes back, with the rest named in `skipped`, or an ImportError.
namespace Backup {

// Larger files are refused before they are read.
inline constexpr qint64 maxFileSizeMiB = 50;
inline constexpr qint64 maxFileSize = maxFileSizeMiB * 1024 * 1024;

std::optional<BackupFormat> detect(const QByteArray& data);  // none: not a backup we read
bool isEncrypted(const QByteArray& data);                     // throws ImportError
// unsupported: not a backup we read; decodeFailed: ours but damaged; passwordRequired: an
// encrypted file without its password; wrongPassword: the file proves the password wrong;
// wrongPasswordOrDamaged: it does not open, and its format cannot tell which of the two.
BackupContents read(const QByteArray& data, const QString& password = {});  // throws ImportError

// The name a format goes by in the sheet ("Aegis", "2FAS", …).
QString formatName(BackupFormat format);

// Keldrin's accounts out. Codes keep what Keldrin computes: an algorithm it computes with SHA-1
// (unspecified, MD5) is written as SHA1.

// An Aegis vault (content version 3) sealed with the password: one password slot, scrypt
// N = 32768, r = 8, p = 1, random salt and master key, AES-256-GCM. Slow on purpose: call it
// off the GUI thread.
QByteArray exportAegis(const QList<Account>& accounts, const QString& password);
// The phone app's export links, at most 10 accounts each, one batch id for all. Accounts the
// format cannot carry go to `left`, unchanged.
QStringList exportMigration(const QList<Account>& accounts, QList<Account>* left = nullptr);
// The same with fewer accounts a link (1 to 10), for codes that must stay small enough to scan.
QStringList exportMigration(const QList<Account>& accounts, QList<Account>* left, int accountsPerLink);
// One otpauth link a line.
QString exportLinks(const QList<Account>& accounts);

// Why the phone's format cannot carry an account ("周期不是 30 秒"…); none when it can.
std::optional<QString> migrationObstacle(const Account& account);
inline constexpr int migrationAccountsPerLink = 10;

}  // namespace Backup

}  // namespace KeldrinCore
