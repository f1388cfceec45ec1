/*
 * Wraps ZXing in two C functions, exported under unmangled names so that dlsym can find them.
 * Reading lays a view over the caller's pixels, runs the detector with one of two fixed hint sets
 * and offers texts to a callback until one is taken. Drawing encodes the text into a matrix and
 * passes it on row by row. The pointers given to either callback hold just for that call, so the
 * receiver must copy what it keeps.
 */
#include "BarcodeModule.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// QR codes only. A still image is read once and may be turned, faint or large; a live frame is
// followed by the next one within 33 ms.
const ZXing::DecodeHints& hints(bool thorough)
{
    static const ZXing::DecodeHints still = ZXing::DecodeHints()
                                                .setFormats(ZXing::BarcodeFormat::QRCode)
                                                .setTryHarder(true)
                                                .setTryRotate(true)
                                                .setTryDownscale(true);
    static const ZXing::DecodeHints live =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false);
    return thorough ? still : live;
}

ZXing::ImageFormat format(int pixels)
{
    switch (pixels) {
    case keldrinLuma:
        return ZXing::ImageFormat::Lum;
    case keldrinBgrx:
        return ZXing::ImageFormat::BGRX;
    case keldrinXrgb:
        return ZXing::ImageFormat::XRGB;
    case keldrinRgbx:
        return ZXing::ImageFormat::RGBX;
    // An unknown number is treated as XBGR, like keldrinXbgr itself.
    default:
        break;
    }
    return ZXing::ImageFormat::XBGR;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int keldrin_barcode_read(const KeldrinBarcodeImage* image, int thorough,
                                                                KeldrinBarcodeAccept accept, void* context)
{
    // The view copies nothing; the caller's pixels must outlive the loop below.
    const ZXing::ImageView view(image->bits, image->width, image->height, format(image->pixels),
                                image->bytesPerLine, image->pixelStride);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints(thorough != 0))) {
        if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode)
            continue;
        const std::string text = result.text();
        if (accept(text.data(), text.size(), context))
            return 1;
    }
    return 0;
}

__attribute__((visibility("default"))) void keldrin_barcode_draw(const char* text, std::size_t size,
                                                                 KeldrinBarcodeTake take, void* context)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // No margin here, since the caller adds its own quiet zone.
    writer.setMargin(0).setEncoding(ZXing::CharacterSet::UTF8);
    std::string utf8(text, size);
    // Asking for size 0 x 0 gives the smallest matrix, one cell a module.
    const ZXing::BitMatrix matrix = writer.encode(utf8, 0, 0);
    std::fill(utf8.begin(), utf8.end(), '\0');
    // One buffer serves all rows, so `take` must finish with it before returning.
    std::vector<unsigned char> row(size_t(matrix.width()));
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            row[size_t(x)] = matrix.get(x, y) ? 1 : 0;
        take(matrix.width(), y, row.data(), context);
    }
    std::fill(row.begin(), row.end(), 0);
}
}
