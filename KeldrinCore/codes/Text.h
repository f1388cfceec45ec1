#pragma once

#include <QString>

// Text rules shared by the core: full Unicode case mapping, comparison under canonical
// equivalence, and lengths counted in user-perceived characters (grapheme clusters).
namespace KeldrinCore::Text {

QString upper(const QString& text);
QString lower(const QString& text);

bool canonicallyEqual(const QString& a, const QString& b);
bool hasPrefix(const QString& text, const QString& prefix);

qsizetype characterCount(const QString& text);
// The text after its first `count` user-perceived characters.
QString dropCharacters(const QString& text, qsizetype count);
// The text cut after its first `count` user-perceived characters: {head, tail}.
std::pair<QString, QString> splitAfterCharacters(const QString& text, qsizetype count);

// Trims space separators (general category Zs) and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);
// Also trims line breaks (LF, VT, FF, CR, NEL, LS, PS).
QString trimWhitespaceAndNewlines(const QString& text);

}  // namespace KeldrinCore::Text
