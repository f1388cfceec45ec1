/*
 * Turns encoded image bytes or a QImage into the text of the first QR code that has any, and gives
 * nullopt whenever a step fails. The byte overload decodes one image and hands it to the QImage
 * overload, which brings the pixels to RGB32 or Grayscale8 and runs the detector. Only if that
 * finds nothing does it run the detector once more, on a contrast-stretched grey copy.
 */
#include "QRCode.h"

#include "HeifImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace KeldrinCore::QRCode {

namespace {

QImage firstImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation stored in the file is not applied; the detector tries rotated positions itself,
    // see hints().
    reader.setAutoTransform(false);
    QImage image;
    if (reader.read(&image))
        return image;
    // Reached only when Qt could not read the data, so an installed Qt plugin for the format takes
    // precedence.
    if (HeifImage::looksLikeHeif(data))
        return HeifImage::decodePrimary(data);
    return {};
}

const ZXing::DecodeHints& hints()
{
    // Built on the first call and then shared; initialisation of a local static is thread-safe.
    static const ZXing::DecodeHints qrOnly = ZXing::DecodeHints()
                                                 .setFormats(ZXing::BarcodeFormat::QRCode)
                                                 .setTryHarder(true)
                                                 .setTryRotate(true)
                                                 .setTryDownscale(true);
    return qrOnly;
}

std::optional<QString> firstText(const ZXing::ImageView& view)
{
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints())) {
        if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode)
            continue;
        const QString text = QString::fromStdString(result.text());
        // A code with an empty payload does not end the search; a later one with text can still
        // win.
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

// The view points into the image's own pixels without a copy. Only Grayscale8 or a 32-bit B, G, R,
// X layout may come in, as any other would be misread; decode() sees to that through opaque() and
// contrastStretched().
std::optional<QString> read(const QImage& image)
{
    // The row stride must be passed along because QImage pads rows to four bytes: a grey image 10
    // pixels wide has rows of 12 bytes.
    if (image.format() == QImage::Format_Grayscale8)
        return firstText({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                          int(image.bytesPerLine())});
    // RGB32 is B, G, R, X in memory on little-endian machines: no conversion needed.
    return firstText({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::BGRX,
                      int(image.bytesPerLine())});
}

// Transparent pixels read as black; lay the image on white as a viewer shows it.
QImage opaque(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_Grayscale8)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    return flattened;
}

// Faint codes: stretch the grey levels to the full range.
QImage contrastStretched(const QImage& image)
{
    // For a grey input this shares the pixels; the first scanLine() below detaches, so the
    // caller's image stays unchanged.
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The limits start reversed, so that the first pixel sets both.
    int low = 255;
    int high = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            low = std::min<int>(low, row[x]);
            high = std::max<int>(high, row[x]);
        }
    }
    // A flat image has nothing to stretch and would divide by zero below; a full-range one would
    // come out unchanged. The null image tells decode() to skip the second read.
    if (high - low < 2 || (low == 0 && high == 255))
        return {};
    // With low 100 and high 150 the range is 50: 100 becomes 0, 125 becomes 25 * 255 / 50 = 127,
    // and 150 becomes 255.
    const int range = high - low;
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = uchar((row[x] - low) * 255 / range);
    }
    return grey;
}

}  // namespace

std::optional<QString> decode(const QByteArray& imageData)
{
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
    if (auto text = read(base))
        return text;
    if (const QImage stretched = contrastStretched(base); !stretched.isNull()) {
        if (auto text = read(stretched))
            return text;
    }
    return std::nullopt;
}

}  // namespace KeldrinCore::QRCode
