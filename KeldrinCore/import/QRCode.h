#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reads the text of QR codes from still images and camera frames, and draws them; the one home
// of the barcode library. Every problem gives none.
namespace KeldrinCore::QRCode {

// How a camera frame's pixels lie in memory.
enum class PixelOrder { luma, bgrx, xrgb, rgbx, xbgr };

struct FramePixels {
    const uchar* bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    PixelOrder order = PixelOrder::luma;
    int pixelStride = 0;  // bytes from one pixel to the next; 0: the order's own size
};

// Larger image files are refused without being read.
inline constexpr qint64 maxFileSize = qint64(50) * 1024 * 1024;


// Any format Qt reads, plus HEIC/HEIF; only the first image of a multi-image file counts.
// Data over maxFileSize, or an image over Qt's allocation limit, gives none.
std::optional<QString> decode(const QByteArray& imageData);
// The first non-empty QR text in detector order; other barcode kinds are ignored.
std::optional<QString> decode(const QImage& image);

// Live frames come again 30 times a second: quick rather than thorough. The first QR text in
// detector order that OtpImport::isLink takes, or none.
std::optional<QString> findLink(const FramePixels& frame);

// The code of `text` in UTF-8: one pixel a module, dark on white, `quietZone` modules of white
// around it. The copies of the text made on the way are overwritten.
QImage encode(const QString& text, int quietZone);

}  // namespace KeldrinCore::QRCode
