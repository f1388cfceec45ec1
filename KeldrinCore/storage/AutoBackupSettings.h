#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The automatic backups' settings, beside the display order in the user's settings file
// (group "autoBackup": "enabled", "folder", "keep", and "last", the time of the last backup that
// was verified). The password is not here: it is a keyring item of its own (BackupPassword).
namespace KeldrinCore::AutoBackupSettings {

inline constexpr int defaultKeep = 10;
inline constexpr int minKeep = 1;
inline constexpr int maxKeep = 100;

struct Values {
    bool enabled = false;
    QString folder;  // absolute path; empty until one is chosen
    int keep = defaultKeep;
    bool operator==(const Values&) const = default;
};

// Values that cannot be used read as the defaults: a folder that is not absolute as none, a keep
// outside 1–100 (or not a number) as 10.
Values load();
void save(const Values& values);

// Local time, to the second; none before the first backup or when the value is no time.
std::optional<QDateTime> lastBackup();
void saveLastBackup(const QDateTime& at);

}  // namespace KeldrinCore::AutoBackupSettings
