/*
 * Keeps the automatic backup settings and the last backup time in the user's native settings
 * store, opened anew for each call. Loading checks each value again even though saving clamps the
 * count, because the file can be changed from outside; a value that fails leaves the default in
 * Values. The last backup time has its own functions, so saving the settings does not touch it.
 */
#include "AutoBackupSettings.h"

#include <KeldrinCore/OrderStore.h>

#include <QDir>
#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace KeldrinCore::AutoBackupSettings {

namespace {

const QString kEnabled = QStringLiteral("autoBackup/enabled");
const QString kFolder = QStringLiteral("autoBackup/folder");
const QString kKeep = QStringLiteral("autoBackup/keep");
const QString kLast = QStringLiteral("autoBackup/last");

}  // namespace

Values load()
{
    const QSettings stored(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName());
    Values values;
    // The settings file keeps every value as text: "true" and "false" only.
    const QString enabled = stored.value(kEnabled).toString();
    values.enabled = enabled == QLatin1String("true");
    const QString folder = stored.value(kFolder).toString();
    if (QDir::isAbsolutePath(folder))
        values.folder = QDir::cleanPath(folder);
    bool isNumber = false;
    // A missing entry or text such as "12x" clears isNumber.
    const int keep = stored.value(kKeep).toString().toInt(&isNumber);
    if (isNumber && keep >= minKeep && keep <= maxKeep)
        values.keep = keep;
    return values;
}

void save(const Values& values)
{
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName());
    stored.setValue(kEnabled, values.enabled);
    stored.setValue(kFolder, values.folder);
    // A count of 500 is stored as 100, so load accepts it.
    stored.setValue(kKeep, std::clamp(values.keep, minKeep, maxKeep));
}

std::optional<QDateTime> lastBackup()
{
    const QSettings stored(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName());
    const QDateTime at = QDateTime::fromString(stored.value(kLast).toString(), Qt::ISODate);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

void saveLastBackup(const QDateTime& at)
{
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName());
    // This format drops milliseconds, so the time read back can be slightly earlier than `at`.
    stored.setValue(kLast, at.toString(Qt::ISODate));
}

}  // namespace KeldrinCore::AutoBackupSettings
