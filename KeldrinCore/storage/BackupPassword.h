#pragma once

#include <QString>

#include <optional>

// The automatic backups' password: a Secret Service item of its own (service = the application
// identifier, account = "backup-password") in the default collection, never in a file. Every
// failure is a VaultError, as for the vault. The caller wipes what read() returns.
namespace KeldrinCore::BackupPassword {

// None when no item exists.
std::optional<QString> read();       // throws VaultError
void store(const QString& password);  // throws VaultError
void remove();

}  // namespace KeldrinCore::BackupPassword
