#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text rules shared by the core: full Unicode case mapping, comparison under canonical
// equivalence, names measured in user-perceived characters (grapheme clusters), limits on what
// a person types in code points, and the one UTF-8 decoder.
namespace KeldrinCore::Text {

QString upper(const QString& text);
QString lower(const QString& text);

bool canonicallyEqual(const QString& a, const QString& b);
bool hasPrefix(const QString& text, const QString& prefix);

qsizetype characterCount(const QString& text);
// Code points: what a minimum length counts ("at least 8 characters"). A letter with an accent
// typed as two code points counts twice, as it adds to what must be guessed.
qsizetype codePointCount(const QString& text);
// The text after its first `count` user-perceived characters.
QString dropCharacters(const QString& text, qsizetype count);
// The text cut after its first `count` user-perceived characters: {head, tail}.
std::pair<QString, QString> splitAfterCharacters(const QString& text, qsizetype count);

// Trims space separators (general category Zs) and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);
// Also trims line breaks (LF, VT, FF, CR, NEL, LS, PS).
QString trimWhitespaceAndNewlines(const QString& text);

// Strict UTF-8: none for bytes that are not. A leading byte order mark is kept as U+FEFF.
std::optional<QString> fromUtf8(const QByteArray& bytes);

}  // namespace KeldrinCore::Text
