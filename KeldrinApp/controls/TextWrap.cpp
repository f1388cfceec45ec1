#include "TextWrap.h"

namespace {

const QChar wordJoiner(0x2060);

}  // namespace

QString TextWrap::keepTail(const QString& text, int count)
{
    QString out;
    out.reserve(text.size() + count);
    const qsizetype joinFrom = text.size() - count;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Never inside a surrogate pair, and never where a space offers a break of its own.
        if (i > 0 && i > joinFrom && !text[i].isLowSurrogate() && !text[i].isSpace() && !text[i - 1].isSpace())
            out += wordJoiner;
        out += text[i];
    }
    return out;
}
