/*
 * Reads text with one otpauth link per line, both for plain link lists and for Ente's exports.
 * isLinkText judges a text by its first line that is not blank; readLinkText then walks the lines,
 * passing links to the collector and recording the rest by line number. The format argument labels
 * the result and switches on the check for trashed codes.
 */
#include "BackupEntry.h"
#include "Formats.h"

#include <KeldrinCore/LinkUri.h>
#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/Text.h>

#include <QJsonDocument>
#include <QRegularExpression>

namespace KeldrinCore::BackupFormats {

namespace {

QStringList lines(const QString& text)
{
    // CRLF has to come first in the pattern: taken as two breaks, it would add a blank line each
    // time and shift the line numbers reported below.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// Ente keeps deleted codes in its export, marked as in its trash.
bool trashed(const QString& link)
{
    const auto uri = LinkUri::parse(link);
    const auto* item = uri ? uri->firstItem(QStringLiteral("codeDisplay")) : nullptr;
    if (!item || !item->value)
        return false;
    // Malformed JSON or a missing key gives false here, so in doubt the link is kept.
    return QJsonDocument::fromJson(item->value->toUtf8()).object().value(QStringLiteral("trashed")).toBool();
}

}  // namespace

bool isLinkText(const QString& text)
{
    for (const QString& line : lines(text)) {
        const QString trimmed = Text::trimWhitespaceAndNewlines(line);
        // A later line that is no link does not change the answer; the reader reports it.
        if (!trimmed.isEmpty())
            return OtpImport::isOtpAuth(trimmed);
    }
    return false;
}


BackupContents readLinkText(const QString& text, BackupFormat format)
{
    BackupCollector collector(format);
    const QStringList all = lines(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString line = Text::trimWhitespaceAndNewlines(all[i]);
        if (line.isEmpty())
            continue;
        if (!OtpImport::isOtpAuth(line)) {
            // Counted from 1 with blank lines included, so the number is the one a text editor
            // shows.
            collector.skipLine(i + 1, SkippedEntry::Reason::notALink);
            continue;
        }
        if (format == BackupFormat::enteAuth && trashed(line)) {
            collector.skipLine(i + 1, SkippedEntry::Reason::trashed);
            continue;
        }
        collector.addLink(line);
    }
    return collector.take();
}

const Descriptor& linkListFormat()
{
    static const Descriptor format{
        {BackupFormat::linkList, QStringLiteral("otpauth 链接"), {QStringLiteral("txt")}, false, false},
        [](const File& file) {
            return file.text && !file.json.isObject() && !file.brokenJson && isLinkText(*file.text) ? Match::intact
                                                                                                     : Match::no;
        },
        nullptr,
        [](const File& file, const QString&) { return readLinkText(*file.text, BackupFormat::linkList); },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
