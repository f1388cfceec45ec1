/*
 * Reads QR codes from image files, QImages and live frames, and draws them. A file is decoded by
 * Qt or else as HEIF, then made opaque and read; only if that finds nothing is it read again with
 * its local contrast stretched. A live frame skips conversion and retry and goes to ZXing with
 * quicker hints. Both ways meet in firstText, which takes the pace and a test for the texts
 * wanted. Drawing shares nothing with reading and sets one pixel per module.
 */
#include "QRCode.h"

#include "HeifImage.h"
#include "OtpImport.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace KeldrinCore::QRCode {

namespace {

QImage firstImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The orientation stored in the file is not applied; the thorough hints try rotated codes
    // anyway.
    reader.setAutoTransform(false);
    QImage image;
    if (reader.read(&image))
        return image;
    // Asked only after Qt has failed, so images Qt can read do not load libheif.
    if (HeifImage::looksLikeHeif(data))
        return HeifImage::decodePrimary(data);
    return {};
}

enum class Pace { thorough, live };

// QR codes only. A still image is read once and may be turned, faint or large; a live frame is
// followed by the next one within 33 ms.
const ZXing::DecodeHints& hints(Pace pace)
{
    static const ZXing::DecodeHints thorough = ZXing::DecodeHints()
                                                   .setFormats(ZXing::BarcodeFormat::QRCode)
                                                   .setTryHarder(true)
                                                   .setTryRotate(true)
                                                   .setTryDownscale(true);
    static const ZXing::DecodeHints live =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false);
    return pace == Pace::thorough ? thorough : live;
}

std::optional<QString> firstText(const ZXing::ImageView& view, Pace pace,
                                 const std::function<bool(const QString&)>& wanted)
{
    // An image may hold several codes. The first that passes wanted is returned, so an unrelated
    // code in a live frame does not hide a link beside it.
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints(pace))) {
        if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode)
            continue;
        const QString text = QString::fromStdString(result.text());
        if (wanted(text))
            return text;
    }
    return std::nullopt;
}

bool notEmpty(const QString& text)
{
    return !text.isEmpty();
}

std::optional<QString> read(const QImage& image)
{
    // Only Grayscale8 and RGB32 may come in, as any other format would be taken for BGRX. opaque()
    // and localContrastStretched() return just these two.
    if (image.format() == QImage::Format_Grayscale8)
        return firstText({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                          int(image.bytesPerLine())},
                         Pace::thorough, notEmpty);
    // RGB32 is B, G, R, X in memory on little-endian machines: no conversion needed.
    return firstText({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::BGRX,
                      int(image.bytesPerLine())},
                     Pace::thorough, notEmpty);
}

ZXing::ImageFormat imageFormat(PixelOrder order)
{
    switch (order) {
    case PixelOrder::luma:
        return ZXing::ImageFormat::Lum;
    case PixelOrder::bgrx:
        return ZXing::ImageFormat::BGRX;
    case PixelOrder::xrgb:
        return ZXing::ImageFormat::XRGB;
    case PixelOrder::rgbx:
        return ZXing::ImageFormat::RGBX;
    case PixelOrder::xbgr:
        // Left to the return below, so that every path gives a format.
        break;
    }
    return ZXing::ImageFormat::XBGR;
}

// Transparent pixels read as black; lay the image on white as a viewer shows it.
QImage opaque(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_Grayscale8)
        return image;
    // Without an alpha channel nothing can shine through, so a plain conversion does.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    return flattened;
}

// Faint codes (a few grey levels apart) fall below the detector's own contrast floor.
// Stretch each 8-pixel tile to the range of its 3 x 3 tile neighbourhood; flat areas go white.
QImage localContrastStretched(const QImage& image)
{
    constexpr int tile = 8;
    constexpr int flatRange = 6;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    // Rounded up so that a partial tile at the edge counts: a width of 20 gives 27 / 8 = 3 tiles,
    // the last four pixels wide.
    const int tilesX = (width + tile - 1) / tile;
    const int tilesY = (height + tile - 1) / tile;

    // Low starts at the top and high at the bottom, so the first pixel of a tile sets both.
    std::vector<uchar> low(size_t(tilesX) * tilesY, 255);
    std::vector<uchar> high(size_t(tilesX) * tilesY, 0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        const size_t base = size_t(y / tile) * tilesX;
        for (int x = 0; x < width; ++x) {
            const size_t t = base + x / tile;
            low[t] = std::min(low[t], row[x]);
            high[t] = std::max(high[t], row[x]);
        }
    }

    // Per tile, a lookup table from grey level to stretched level.
    std::vector<std::array<uchar, 256>> tables(size_t(tilesX) * tilesY);
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            int lo = 255;
            int hi = 0;
            // The neighbourhood is clipped at the borders. Looking beyond the tile itself matters
            // where one module covers a whole tile: alone it would seem flat and turn white, but
            // its neighbours supply the other shade.
            for (int ny = std::max(0, ty - 1); ny <= std::min(tilesY - 1, ty + 1); ++ny) {
                for (int nx = std::max(0, tx - 1); nx <= std::min(tilesX - 1, tx + 1); ++nx) {
                    lo = std::min<int>(lo, low[size_t(ny) * tilesX + nx]);
                    hi = std::max<int>(hi, high[size_t(ny) * tilesX + nx]);
                }
            }
            auto& table = tables[size_t(ty) * tilesX + tx];
            // With lo 200 and hi 210, level 204 becomes 4 * 255 / 10 = 102. The flat test comes
            // first, so hi - lo is at least 6 when it divides. The table covers all 256 levels,
            // and the clamp keeps those outside the range from wrapping in a uchar.
            for (int v = 0; v < 256; ++v)
                table[v] = hi - lo < flatRange ? 255 : uchar(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
        }
    }

    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar* target = out.scanLine(y);
        const size_t base = size_t(y / tile) * tilesX;
        // Each pixel uses the table of its own tile, so neighbouring tiles may map the same grey
        // differently.
        for (int x = 0; x < width; ++x)
            target[x] = tables[base + x / tile][row[x]];
    }
    return out;
}

}  // namespace

std::optional<QString> decode(const QByteArray& imageData)
{
    // Tested before any decoder sees the data.
    if (imageData.size() > maxFileSize)
        return std::nullopt;
    const QImage image = firstImage(imageData);
    if (image.isNull())
        return std::nullopt;
    return decode(image);
}

std::optional<QString> decode(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const QImage base = opaque(image);
    // The stretch passes over every pixel several times, so it is left for images whose plain read
    // found no text.
    if (auto text = read(base))
        return text;
    return read(localContrastStretched(base));
}

std::optional<QString> findLink(const FramePixels& frame)
{
    // The pixels are read in place without a copy, so the frame's buffer must stay valid until
    // this returns.
    if (!frame.bits || frame.width < 1 || frame.height < 1)
        return std::nullopt;
    return firstText({frame.bits, frame.width, frame.height, imageFormat(frame.order), frame.bytesPerLine,
                      frame.pixelStride},
                     Pace::live, OtpImport::isLink);
}

QImage encode(const QString& text, int quietZone)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // ZXing's own margin is switched off because the quiet zone is added below.
    writer.setMargin(0).setEncoding(ZXing::CharacterSet::UTF8);
    std::string utf8 = text.toStdString();
    // A requested size of 0 x 0 gives the smallest matrix, one cell per module.
    const ZXing::BitMatrix matrix = writer.encode(utf8, 0, 0);
    // Must come after encode(), which reads this buffer.
    std::fill(utf8.begin(), utf8.end(), '\0');
    // A code of 21 modules with a quiet zone of 4 gives a side of 21 + 8 = 29 pixels; scaling up
    // is left to the caller.
    const int side = matrix.width() + 2 * quietZone;
    QImage image(side, side, QImage::Format_RGB32);
    // White supplies both the quiet zone and the light modules, so the loop sets only the dark
    // ones.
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

}  // namespace KeldrinCore::QRCode
