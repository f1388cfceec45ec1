/*
 * Splits a link into scheme, host, path and query items and percent-decodes them. Parsing first
 * refuses control characters and broken escapes anywhere in the text, then cuts off the scheme,
 * the fragment, the query and the authority in that order; what remains is the path. Decoding
 * follows the cuts, so an escaped delimiter such as %26 cannot split a part. A host whose bytes
 * are not UTF-8 fails the parse, while the path and query items fall back to their raw text.
 */
#include "LinkUri.h"

#include <KeldrinCore/Text.h>

namespace KeldrinCore {

namespace {

// Gives -1 for anything but a hex digit. percentDecoded uses the result unchecked, so
// hasValidEscapes must have passed first.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

bool hasValidEscapes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // "%4" at the end of the text is refused because 0 + 2 reaches its size of 2; "%41"
        // passes.
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return false;
        i += 2;
    }
    return true;
}

bool isValidScheme(QStringView scheme)
{
    // QChar also counts letters of other scripts, hence the extra ASCII test.
    if (scheme.isEmpty() || !(scheme[0].isLetter() && scheme[0].unicode() < 0x80))
        return false;
    for (QChar c : scheme) {
        const bool ascii = c.unicode() < 0x80;
        if (!ascii || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

// Leaves text that does not decode to valid UTF-8 as it was: a label with odd escapes
// is better shown raw than lost.
QString decodedOrRaw(const QString& text)
{
    return percentDecoded(text).value_or(text);
}

}  // namespace

std::optional<QString> percentDecoded(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    if (!hasValidEscapes(text))
        return std::nullopt;
    QByteArray bytes;
    // One UTF-16 unit becomes at most three UTF-8 bytes, so the appends below stay within this
    // reservation.
    bytes.reserve(text.size() * 3);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'%') {
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 3;
            continue;
        }
        // The whole run up to the next escape is converted at once, which keeps surrogate pairs
        // together.
        qsizetype next = text.indexOf(u'%', i);
        if (next < 0)
            next = text.size();
        bytes.append(QStringView(text).mid(i, next - i).toUtf8());
        i = next;
    }
    // Decoded only when all bytes are gathered, since one character may span several escapes:
    // %E4%BA%8C is three bytes but a single character.
    return Text::fromUtf8(bytes);
}

std::optional<LinkUri> LinkUri::parse(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    if (!hasValidEscapes(text))
        return std::nullopt;

    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || !isValidScheme(QStringView(text).left(colon)))
        return std::nullopt;

    LinkUri uri;
    uri.scheme = text.left(colon);
    QString rest = text.mid(colon + 1);

    // Cut before the query is looked for, so a "?" behind the "#" does not start one. The fragment
    // itself is dropped.
    const qsizetype fragment = rest.indexOf(u'#');
    if (fragment >= 0)
        rest.truncate(fragment);
    QString query;
    bool hasQuery = false;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        hasQuery = true;
        rest.truncate(mark);
    }

    if (rest.startsWith(QStringLiteral("//"))) {
        qsizetype end = rest.indexOf(u'/', 2);
        if (end < 0)
            end = rest.size();
        QString authority = rest.mid(2, end - 2);
        rest = rest.mid(end);
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
            authority = authority.mid(at + 1);
        QString host = authority;
        QString port;
        // A bracketed IPv6 address contains colons of its own, so a port is looked for only after
        // the "]". The brackets stay in the host.
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            host = authority.left(close + 1);
            const QString after = authority.mid(close + 1);
            if (!after.isEmpty()) {
                if (!after.startsWith(u':'))
                    return std::nullopt;
                port = after.mid(1);
            }
        } else if (const qsizetype portColon = authority.indexOf(u':'); portColon >= 0) {
            host = authority.left(portColon);
            port = authority.mid(portColon + 1);
        }
        // The port is only checked and then dropped; an empty one, as in "host:", passes.
        for (QChar c : port) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const auto decodedHost = percentDecoded(host);
        if (!decodedHost)
            return std::nullopt;
        uri.host = *decodedHost;
    }

    uri.path = decodedOrRaw(rest);

    if (hasQuery) {
        for (const QString& item : query.split(u'&')) {
            // Only the first "=" separates: "a=1=2" has the value "1=2", "a=" an empty value and
            // "a" none.
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0)
                uri.queryItems.append({decodedOrRaw(item), std::nullopt});
            else
                uri.queryItems.append({decodedOrRaw(item.left(equals)), decodedOrRaw(item.mid(equals + 1))});
        }
    }
    return uri;
}

// The pointer leads into queryItems, so it is valid only while this object lives and its list is
// unchanged.
const LinkUri::QueryItem* LinkUri::firstItem(const QString& name) const
{
    for (const QueryItem& item : queryItems) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

}  // namespace KeldrinCore
