#include "MigrationCodes.h"

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Wipe.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstring>

using namespace KeldrinCore;

QImage MigrationCodes::picture(const QString& text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(0).setEncoding(ZXing::CharacterSet::UTF8);
    std::string utf8 = text.toStdString();
    const ZXing::BitMatrix matrix = writer.encode(utf8, 0, 0);
    std::fill(utf8.begin(), utf8.end(), '\0');
    const int side = matrix.width() + 2 * quietZone;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + quietZone));
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                line[x + quietZone] = qRgb(0, 0, 0);
        }
    }
    return image;
}

MigrationCodes MigrationCodes::make(const QList<Account>& accounts, int maxModules)
{
    MigrationCodes codes;
    for (int perLink = Backup::migrationAccountsPerLink; perLink >= 1; --perLink) {
        codes.wipe();
        QList<Account> left;
        codes.links = Backup::exportMigration(accounts, &left, perLink);
        codes.left = left;
        bool fits = true;
        for (const QString& link : std::as_const(codes.links)) {
            codes.images.append(picture(link));
            fits = fits && codes.images.last().width() <= maxModules;
        }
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
