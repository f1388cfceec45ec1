#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reads the text of a QR code from a still image. Every problem gives none.
namespace KeldrinCore::QRCode {

// Larger image files are refused without being read.
inline constexpr qint64 maxFileSize = qint64(50) * 1024 * 1024;


// Any format Qt reads, plus HEIC/HEIF; only the first image of a multi-image file counts.
// Data over maxFileSize, or an image over Qt's allocation limit, gives none.
std::optional<QString> decode(const QByteArray& imageData);
// The first non-empty QR text in detector order; other barcode kinds are ignored.
std::optional<QString> decode(const QImage& image);

}  // namespace KeldrinCore::QRCode
