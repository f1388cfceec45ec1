#pragma once

#include <QByteArray>
#include <QImage>

namespace KeldrinCore::HeifImage {

// Qt has no HEIF reader; phones save screenshots in it.
bool looksLikeHeif(const QByteArray& data);
// The primary image, or a null image when the data does not decode.
QImage decodePrimary(const QByteArray& data);

}  // namespace KeldrinCore::HeifImage
