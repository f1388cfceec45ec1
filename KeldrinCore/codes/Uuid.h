#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace KeldrinCore {

// The UUID written as 8-4-4-4-12 hexadecimal digits, either case, nothing around it (no braces,
// no spaces); none for any other text, which QUuid alone would read loosely or as the null UUID.
std::optional<QUuid> canonicalUuid(const QString& text);

}  // namespace KeldrinCore
