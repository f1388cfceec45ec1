/*
 * Decodes Base64 text in two stages: a regular expression settles the exact shape, with padding
 * demanded or optional, and only then does Qt turn the text into bytes. Empty text fits both
 * patterns and gives an empty array.
 */
#include "Base64.h"

#include <QRegularExpression>

namespace KeldrinCore::Base64 {

std::optional<QByteArray> decode(const QString& text, Padding padding)
{
    static const QRegularExpression padded(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?")));
    static const QRegularExpression maybePadded(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}(?:==)?|[A-Za-z0-9+/]{3}=?)?")));
    const QRegularExpression& shape = padding == Padding::required ? padded : maybePadded;
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    // The patterns admit ASCII alone, so toLatin1() loses nothing here.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

}  // namespace KeldrinCore::Base64
