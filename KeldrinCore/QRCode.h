#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reads the text of a QR code from a still image. Every problem gives none.
namespace KeldrinCore::QRCode {

// Any format Qt reads, plus HEIC/HEIF; only the first image of a multi-image file counts.
std::optional<QString> decode(const QByteArray& imageData);
// The first non-empty QR text in detector order; other barcode kinds are ignored.
std::optional<QString> decode(const QImage& image);

}  // namespace KeldrinCore::QRCode
