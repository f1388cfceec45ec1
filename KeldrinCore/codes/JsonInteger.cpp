#include "JsonInteger.h"

#include <QVariant>

#include <cmath>

namespace KeldrinCore {

std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers parsed from the text stay exact; QJsonValue::toInteger() would give 0 for 2^63.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
        && number < 9223372036854775808.0)
        return static_cast<qint64>(number);
    return std::nullopt;
}

}  // namespace KeldrinCore
