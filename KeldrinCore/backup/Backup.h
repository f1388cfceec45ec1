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

// An entry of a backup that Keldrin cannot keep, and why.
struct SkippedEntry {
    enum class Reason {
        unreadable,     // its fields cannot be read at all
        unknownKind,    // a kind of code no app Keldrin reads names
        foreignKind,    // a kind Keldrin does not compute: `detail` is its name ("mOTP")
        algorithm,      // an algorithm Keldrin does not compute: `detail` is the file's name for it
        digits,         // `detail`: the number of digits
        period,         // `detail`: the period in seconds
        counter,        // a counter below zero
        missingSecret,
        badBase32,
        notALink,       // a line of a text file that is no otpauth link
        trashed,        // in the app's trash
    };
    QString issuer;
    QString label;
    qsizetype line = 0;  // the line of a text file, from 1, for entries that carry no names; else 0
    Reason reason = Reason::unreadable;
    QString detail;

    // "issuer (label)：why", as the sheet shows it.
    QString text() const;
};

struct BackupContents {
    BackupFormat format = BackupFormat::linkList;
    QList<Account> accounts;  // in the file's order, normalised like accounts from links
    QStringList skipped;      // "issuer (label)：why" of each entry that cannot be kept
    QList<SkippedEntry> skippedEntries;  // the same entries, in the same order, as data
};

// What the app shows of a format.
struct BackupFormatInfo {
    BackupFormat format;
    QString name;            // "Aegis", "2FAS"…
    QStringList extensions;  // the endings its files come with, without the dot: "json", "2fas"
    bool appBackup;          // another app's backup; false for a plain list of links
    bool mayBeEncrypted;     // whether its files can be sealed with a password
};

// Other authenticators' backup files in. A file that cannot be decrypted or parsed yields nothing:
// either every readable entry comes back, with the rest named in `skipped`, or an ImportError.
namespace Backup {

// Larger files are refused before they are read.
inline constexpr qint64 maxFileSizeMiB = 50;
inline constexpr qint64 maxFileSize = maxFileSizeMiB * 1024 * 1024;

// Every format read, in the order the sheet names them.
const QList<BackupFormatInfo>& formats();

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
