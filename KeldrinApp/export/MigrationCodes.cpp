/*
 * Looks for the largest number of accounts per link at which all QR pictures fit the given width,
 * building and measuring a complete set for each number, from the highest down.
 */
#include "MigrationCodes.h"

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/QRCode.h>
#include <KeldrinCore/Wipe.h>


#include <cstring>

using namespace KeldrinCore;

QImage MigrationCodes::picture(const QString& text)
{
    return QRCode::encode(text, quietZone);
}

MigrationCodes MigrationCodes::make(const QList<Account>& accounts, int maxModules)
{
    MigrationCodes codes;
    for (int perLink = Backup::migrationAccountsPerLink; perLink >= 1; --perLink) {
        // The rejected set held real links, so it is overwritten before the next try.
        codes.wipe();
        QList<Account> left;
        codes.links = Backup::exportMigration(accounts, &left, perLink);
        codes.left = left;
        bool fits = true;
        for (const QString& link : std::as_const(codes.links)) {
            codes.images.append(picture(link));
            fits = fits && codes.images.last().width() <= maxModules;
        }
        // If even one account per link is too wide, the loop ends and that last set is returned.
        if (fits)
            break;
    }
    return codes;
}

void MigrationCodes::wipe()
{
    for (QString& link : links)
        KeldrinCore::wipe(link);
    links.clear();
    for (QImage& image : images) {
        // Only this list holds the pictures, so the bits are its own to overwrite.
        if (!image.isNull())
            std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    }
    images.clear();
    left.clear();
}
