#pragma once

#include <QJsonValue>

#include <optional>

namespace KeldrinCore {

// A JSON number that is exactly a signed 64-bit integer: 1 and 1.0 count, 1.5 and 2^63 do not.
std::optional<qint64> jsonInteger(const QJsonValue& value);

}  // namespace KeldrinCore
