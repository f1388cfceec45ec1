#include "PrivateFile.h"

#include <QSaveFile>

namespace PrivateFile {

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before any content: the temporary file starts with the old file's mode or the umask's.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString backupName(QDate day)
{
    return QStringLiteral("keldrin-backup-%1.json").arg(day.toString(Qt::ISODate));
}

QString linksName(QDate day)
{
    return QStringLiteral("keldrin-links-%1.txt").arg(day.toString(Qt::ISODate));
}

}  // namespace PrivateFile
