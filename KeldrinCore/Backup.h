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
inline constexpr qint64 maxFileSize = 50 * 1024 * 1024;

std::optional<BackupFormat> detect(const QByteArray& data);  // none: not a backup we read
bool isEncrypted(const QByteArray& data);                     // throws ImportError
// unsupported: not a backup we read; decodeFailed: ours but damaged; passwordRequired,
// wrongPassword: an encrypted file without or with the wrong password.
BackupContents read(const QByteArray& data, const QString& password = {});  // throws ImportError

// The name a format goes by in the sheet ("Aegis", "2FAS", …).
QString formatName(BackupFormat format);

}  // namespace Backup

}  // namespace KeldrinCore
