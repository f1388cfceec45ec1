#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// RFC 4648 Base32. Decoding forgives letter case, spaces and "=" anywhere; nothing else.
namespace KeldrinCore::Base32 {

std::optional<QByteArray> decode(const QString& text);
// Never writes "=" padding.
QString encode(const QByteArray& bytes);

}  // namespace KeldrinCore::Base32
