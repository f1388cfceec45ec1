#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// Files that hold accounts: written whole or not at all (QSaveFile), readable by the owner only
// from the first byte on.
namespace PrivateFile {

// False when the file could not be written; the old file, if any, is then left as it was.
bool write(const QString& path, const QByteArray& bytes);

// "keldrin-backup-YYYY-MM-DD.json" and "keldrin-links-YYYY-MM-DD.txt".
QString backupName(QDate day);
QString linksName(QDate day);

}  // namespace PrivateFile
