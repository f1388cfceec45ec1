/*
 * Turns images and camera frames into QR text, and text into a QR image, through two functions
 * looked up in a barcode module loaded on first use. Still images are decoded by Qt or the HEIF
 * fallback, flattened to an opaque format and read thoroughly, then read again after a contrast
 * stretch if nothing was found. Camera frames skip those steps and get one quick search for an
 * account link. Both ways meet in firstText, which hands the module a callback. Without the
 * module, reads give none and encode gives a null image.
 */
#include "QRCode.h"

#include "HeifImage.h"
#include "OtpImport.h"
#include "ProgramFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "barcode/BarcodeModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace KeldrinCore::QRCode {

namespace {

QImage firstImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Pixels stay as stored, whatever the orientation tag says; the thorough read tries turned
    // codes by itself.
    reader.setAutoTransform(false);
    QImage image;
    if (reader.read(&image))
        return image;
    if (HeifImage::looksLikeHeif(data))
        return HeifImage::decodePrimary(data);
    return {};
}

struct Module {
    KeldrinBarcodeRead read = nullptr;
    KeldrinBarcodeDraw draw = nullptr;
};

const Module& barcode()
{
    // The static runs this lambda once, even when several threads arrive together, so a failed
    // load is remembered until the program restarts. The handle stays open because the function
    // pointers point into the module.
    static const Module module = [] {
        Module m;
        // RTLD_NOW makes an unresolved symbol fail here, where it is handled, rather than at a
        // later call.
        void* handle = dlopen(ProgramFiles::locate(KELDRIN_BARCODE_BUILT, KELDRIN_BARCODE_INSTALLED).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return m;
        m.read = reinterpret_cast<KeldrinBarcodeRead>(dlsym(handle, "keldrin_barcode_read"));
        m.draw = reinterpret_cast<KeldrinBarcodeDraw>(dlsym(handle, "keldrin_barcode_draw"));
        // Both functions or neither: a module that lacks one counts as not loaded.
        if (!m.read || !m.draw)
            m = {};
        return m;
    }();
    return module;
}

enum class Pace { thorough, live };

// Carries the search through the module's void pointer. It holds the predicate by reference, so it
// must not outlive the firstText call that made it.
struct Wanted {
    const std::function<bool(const QString&)>& wanted;
    std::optional<QString> found;
};

std::optional<QString> firstText(const KeldrinBarcodeImage& image, Pace pace,
                                 const std::function<bool(const QString&)>& wanted)
{
    if (!barcode().read)
        return std::nullopt;
    Wanted search{wanted, std::nullopt};
    // The lambda captures nothing, so it converts to the plain function pointer the C interface
    // takes; its state comes in through `context`. Returning 0 asks for the next code, 1 ends the
    // search.
    const auto accept = [](const char* text, std::size_t size, void* context) {
        auto* search = static_cast<Wanted*>(context);
        QString found = QString::fromUtf8(text, qsizetype(size));
        if (!search->wanted(found))
            return 0;
        search->found = std::move(found);
        return 1;
    };
    barcode().read(&image, pace == Pace::thorough, accept, &search);
    return search.found;
}

bool notEmpty(const QString& text)
{
    return !text.isEmpty();
}

// Takes Grayscale8 or RGB32, the formats that opaque and localContrastStretched return. Anything
// else would be read as four-byte BGRX and give wrong pixels.
std::optional<QString> read(const QImage& image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return firstText({image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 0,
                          keldrinLuma},
                         Pace::thorough, notEmpty);
    // RGB32 is B, G, R, X in memory on little-endian machines: no conversion needed.
    return firstText({image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 0, keldrinBgrx},
                     Pace::thorough, notEmpty);
}

int pixels(PixelOrder order)
{
    switch (order) {
    case PixelOrder::luma:
        return keldrinLuma;
    case PixelOrder::bgrx:
        return keldrinBgrx;
    case PixelOrder::xrgb:
        return keldrinXrgb;
    case PixelOrder::rgbx:
        return keldrinRgbx;
    // Shares the return after the switch, which also gives a value outside the enumeration a
    // result.
    case PixelOrder::xbgr:
        break;
    }
    return keldrinXbgr;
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

// Faint codes (a few grey levels apart) fall below the detector's own contrast floor.
// Stretch each 8-pixel tile to the range of its 3 x 3 tile neighbourhood; flat areas go white.
QImage localContrastStretched(const QImage& image)
{
    constexpr int tile = 8;
    constexpr int flatRange = 6;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    // Rounds up so that a partial tile at the edge gets its own entry: a width of 20 gives (20 +
    // 7) / 8 = 3 tiles, the last one 4 pixels wide.
    const int tilesX = (width + tile - 1) / tile;
    const int tilesY = (height + tile - 1) / tile;

    // Starting from the opposite extremes lets the first pixel of a tile set both bounds.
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
            // The neighbourhood is cut off at the image edges, so a corner tile looks at 2 x 2
            // tiles at most. Overlapping ranges soften the steps between tiles and let a tile
            // inside one dark module still see light pixels nearby.
            for (int ny = std::max(0, ty - 1); ny <= std::min(tilesY - 1, ty + 1); ++ny) {
                for (int nx = std::max(0, tx - 1); nx <= std::min(tilesX - 1, tx + 1); ++nx) {
                    lo = std::min<int>(lo, low[size_t(ny) * tilesX + nx]);
                    hi = std::max<int>(hi, high[size_t(ny) * tilesX + nx]);
                }
            }
            auto& table = tables[size_t(ty) * tilesX + tx];
            // With lo 100 and hi 110, level 104 becomes 4 * 255 / 10 = 102. The flat test also
            // keeps hi - lo from being zero in the division. The tile's own pixels lie within lo
            // to hi; the clamp is for the other table entries, such as 90, which would go
            // negative.
            for (int v = 0; v < 256; ++v)
                table[v] = hi - lo < flatRange ? 255 : uchar(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
        }
    }

    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar* target = out.scanLine(y);
        const size_t base = size_t(y / tile) * tilesX;
        for (int x = 0; x < width; ++x)
            target[x] = tables[base + x / tile][row[x]];
    }
    return out;
}

}  // namespace

std::optional<QString> decode(const QByteArray& imageData)
{
    if (imageData.size() > maxFileSize)
        return std::nullopt;
    const QImage image = firstImage(imageData);
    if (image.isNull())
        return std::nullopt;
    return decode(image);
}

// Runs the plain read first and pays for the stretch only when that finds nothing.
std::optional<QString> decode(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const QImage base = opaque(image);
    if (auto text = read(base))
        return text;
    return read(localContrastStretched(base));
}

// Works on the caller's pixels without a copy, so `frame.bits` must stay valid until this returns.
// A frame without a link costs one pass, with no contrast stretch.
std::optional<QString> findLink(const FramePixels& frame)
{
    if (!frame.bits || frame.width < 1 || frame.height < 1)
        return std::nullopt;
    return firstText({frame.bits, frame.width, frame.height, frame.bytesPerLine, frame.pixelStride,
                      pixels(frame.order)},
                     Pace::live, OtpImport::isLink);
}

QImage encode(const QString& text, int quietZone)
{
    if (!barcode().draw)
        return {};
    struct Drawing {
        int quietZone;
        QImage image;
    } drawing{quietZone, {}};
    const auto take = [](int side, int row, const unsigned char* modules, void* context) {
        auto* drawing = static_cast<Drawing*>(context);
        // The side is known only once the first row arrives, so the image is made here. A side of
        // 21 with a quiet zone of 4 gives 21 + 2 * 4 = 29 pixels.
        if (drawing->image.isNull()) {
            const int size = side + 2 * drawing->quietZone;
            drawing->image = QImage(size, size, QImage::Format_RGB32);
            drawing->image.fill(Qt::white);
        }
        // Row and column are both shifted by the quiet zone; light modules need no write because
        // the image is already white.
        auto* line = reinterpret_cast<QRgb*>(drawing->image.scanLine(row + drawing->quietZone));
        for (int x = 0; x < side; ++x) {
            if (modules[x])
                line[x + drawing->quietZone] = qRgb(0, 0, 0);
        }
    };
    QByteArray utf8 = text.toUtf8();
    barcode().draw(utf8.constData(), size_t(utf8.size()), take, &drawing);
    std::fill(utf8.begin(), utf8.end(), '\0');
    return drawing.image;
}

}  // namespace KeldrinCore::QRCode
