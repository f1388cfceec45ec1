/*
 * Provides text operations on top of Qt's Unicode support. Comparisons bring both sides to
 * composed form first; cuts at a character count share one helper that finds the UTF-16 offset;
 * both trims share one loop and differ only in the predicate they pass. Nothing here keeps state
 * between calls.
 */
#include "Text.h"

#include <QList>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace KeldrinCore::Text {

QString upper(const QString& text) { return text.toUpper(); }

QString lower(const QString& text) { return text.toLower(); }

bool canonicallyEqual(const QString& a, const QString& b)
{
    // Identical strings are settled first, without the cost of normalising.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool hasPrefix(const QString& text, const QString& prefix)
{
    // Composition joins a letter with the accent after it, so "e" is not a prefix of "é", even
    // when that is typed as two code points.
    return text.normalized(QString::NormalizationForm_C).startsWith(prefix.normalized(QString::NormalizationForm_C));
}

// Offset (in UTF-16 units) just past the first `count` grapheme clusters.
static qsizetype offsetAfterCharacters(const QString& text, qsizetype count)
{
    if (count <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // No boundary is left, so the text is shorter than asked: the cut falls at its end and
        // dropCharacters() returns an empty string.
        if (next < 0)
            return text.size();
        ++seen;
    }
    return finder.position();
}

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

qsizetype codePointCount(const QString& text)
{
    qsizetype count = 0;
    // A surrogate pair counts once, through its high half.
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

std::optional<QString> fromUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the input an error instead of leaving it
    // pending for another call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString dropCharacters(const QString& text, qsizetype count)
{
    return text.mid(offsetAfterCharacters(text, count));
}

std::pair<QString, QString> splitAfterCharacters(const QString& text, qsizetype count)
{
    const qsizetype offset = offsetAfterCharacters(text, count);
    return {text.left(offset), text.mid(offset)};
}

// Every space separator and the tab lie in the BMP, so UTF-16 units suffice.
static bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

static bool isLineBreak(QChar c)
{
    // The range from LF to CR also takes in VT and FF.
    return (c >= u'\n' && c <= u'\r') || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

template<typename Predicate>
static QString trimmed(const QString& text, Predicate trim)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trim(text[begin]))
        ++begin;
    // Stopping at begin keeps the ends from crossing when the whole text is trimmed away; the
    // result is then empty.
    while (end > begin && trim(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString trimSpacesAndTabs(const QString& text)
{
    return trimmed(text, isSpaceOrTab);
}

QString trimWhitespaceAndNewlines(const QString& text)
{
    return trimmed(text, [](QChar c) { return isSpaceOrTab(c) || isLineBreak(c); });
}

}  // namespace KeldrinCore::Text
