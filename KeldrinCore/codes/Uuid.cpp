/*
 * Accepts a UUID only in its plain hyphenated form, matched in full before Qt parses it; the
 * all-zero UUID passes as a value.
 */
#include "Uuid.h"

#include <QRegularExpression>

namespace KeldrinCore {

std::optional<QUuid> canonicalUuid(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

}  // namespace KeldrinCore
