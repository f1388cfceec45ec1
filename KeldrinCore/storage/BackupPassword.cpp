/*
 * Converts the password between QString and the UTF-8 bytes SecretStore keeps, wiping its own byte
 * copy each way.
 */
#include "BackupPassword.h"

#include "SecretStore.h"
#include <KeldrinCore/Wipe.h>

namespace KeldrinCore::BackupPassword {

std::optional<QString> read()
{
    std::optional<QByteArray> bytes = SecretStore::read(SecretStore::backupPassword);
    if (!bytes)
        return std::nullopt;
    QString password = QString::fromUtf8(*bytes);
    wipe(*bytes);
    return password;
}

void store(const QString& password)
{
    QByteArray bytes = password.toUtf8();
    try {
        SecretStore::write(SecretStore::backupPassword, bytes);
    } catch (...) {
        // The copy must go on failure too; the same exception then reaches the caller.
        wipe(bytes);
        throw;
    }
    wipe(bytes);
}

void remove()
{
    SecretStore::remove(SecretStore::backupPassword);
}

}  // namespace KeldrinCore::BackupPassword
