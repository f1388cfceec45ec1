#pragma once

#include <QByteArray>
#include <QImage>

namespace KeldrinCore::HeifImage {

// Qt has no HEIF reader; phones save screenshots in it.
bool looksLikeHeif(const QByteArray& data);
// The most pixels a decoded image may have: Qt's image reader allocation limit at 4 bytes a pixel.
qint64 maxPixels();
// The primary image, or a null image when the data does not decode or the image has more than
// maxPixels() pixels (refused before its pixels are decoded).
QImage decodePrimary(const QByteArray& data);

}  // namespace KeldrinCore::HeifImage
