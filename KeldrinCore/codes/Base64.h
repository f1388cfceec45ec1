#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace KeldrinCore::Base64 {

// Whether the "=" that fill the last group to four characters must be there. Transfer links
// carry them always; some backup files drop them.
enum class Padding { required, optional };

// The standard alphabet only, no line breaks or spaces, and no "=" but at the end where the
// last group needs them; none for anything else.
std::optional<QByteArray> decode(const QString& text, Padding padding);

}  // namespace KeldrinCore::Base64
