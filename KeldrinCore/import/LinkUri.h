#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace KeldrinCore {

// A link split into the parts the importers read. QUrl is not used because it lower-cases the
// host, turns "+" into a space in queries and rewrites paths; the import rules need them raw.
struct LinkUri {
    struct QueryItem {
        QString name;                  // percent-decoded
        std::optional<QString> value;  // percent-decoded; none when the item has no "="
    };

    QString scheme;
    std::optional<QString> host;  // percent-decoded, without user info and port
    QString path;                 // percent-decoded once
    QList<QueryItem> queryItems;

    // None for text that is not a well-formed URI: no scheme, a "%" without two hex digits,
    // control characters, or a port that is not a number.
    static std::optional<LinkUri> parse(const QString& text);

    // The first item named exactly `name`; later items of that name are never looked at.
    const QueryItem* firstItem(const QString& name) const;
};

// Strict percent-decoding: none when a "%" lacks two hex digits or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString& text);

}  // namespace KeldrinCore
