/*
 * Finds out which app a backup comes from and hands it to that format's reader. The bytes are
 * first decoded into a File as far as they allow, then each descriptor in all() is asked in turn
 * until one claims it. detect, isEncrypted and read each repeat this from the raw bytes and keep
 * nothing between calls. The BackupFormats functions are the helpers that the format readers
 * share, and they report bad input as ImportError or as an empty result.
 */
#include <KeldrinCore/Backup.h>

#include "Formats.h"

#include <KeldrinCore/Base64.h>
#include <KeldrinCore/Text.h>

#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

namespace KeldrinCore {

namespace BackupFormats {

const QList<const Descriptor*>& all()
{
    // The surest marks first. A format's mark holds for no file of the formats before it, except
    // andOTP's encrypted form (bytes that look like ciphertext), asked after the one binary format
    // with a magic of its own, and the plain link list, which Ente's text export also is.
    static const QList<const Descriptor*> formats = {
        &aegisFormat(),        &twoFasFormat(),   &enteAuthFormat(), &authenticatorProFormat(),
        &freeOtpPlusFormat(),  &protonFormat(),   &bitwardenFormat(), &andOtpFormat(),
        &linkListFormat(),
    };
    return formats;
}

// Each BackupFormat value passed in needs a descriptor in all(). Without one the loop runs out and
// reaches Q_UNREACHABLE, which is undefined behaviour in release builds, so a new format must be
// added to the list too.
const Descriptor& descriptor(BackupFormat format)
{
    for (const Descriptor* candidate : all()) {
        if (candidate->info.format == format)
            return *candidate;
    }
    Q_UNREACHABLE();
}

// QByteArray::fromHex skips characters that are not hex digits, so the shape is checked first.
// "0aFF" gives two bytes, "abc" and "0x10" give none, and empty text gives an empty array, not a
// failure.
std::optional<QByteArray> hex(const QString& text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9A-Fa-f]{2})*")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

std::optional<QByteArray> base64(const QString& text)
{
    return Base64::decode(text, Base64::Padding::optional);
}

namespace {

QJsonDocument parseJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw ImportError(ImportError::decodeFailed);
    return document;
}

}  // namespace

QJsonObject jsonObject(const QByteArray& bytes)
{
    const QJsonDocument document = parseJson(bytes);
    if (!document.isObject())
        throw ImportError(ImportError::decodeFailed);
    return document.object();
}

QJsonArray jsonArray(const QByteArray& bytes)
{
    const QJsonDocument document = parseJson(bytes);
    if (!document.isArray())
        throw ImportError(ImportError::decodeFailed);
    return document.array();
}

QString utf8Text(const QByteArray& bytes)
{
    auto text = Text::fromUtf8(bytes);
    if (!text)
        throw ImportError(ImportError::decodeFailed);
    return std::move(*text);
}

// Tells whether text that failed to parse still looks like the start of a given format, for
// example a vault cut off in the middle. Every key must appear near the start.
bool brokenJsonNames(const File& file, char opening, std::initializer_list<const char*> keys)
{
    // Without keys the loop below would accept any broken JSON. brokenJson is set only once the
    // text has been decoded, so file.text may be dereferenced after this.
    if (!file.brokenJson || keys.size() == 0)
        return false;
    // The keys each format's JSON starts with.
    const QString start = file.text->trimmed().left(4096);
    if (!start.startsWith(QLatin1Char(opening)))
        return false;
    for (const char* key : keys) {
        // The quotes on both sides keep "db" from matching inside a longer name.
        if (!start.contains(QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"')))
            return false;
    }
    return true;
}

// JSON that parsed is judged by `matches` alone; the keys count only when parsing failed. A valid
// JSON array is therefore no match.
Match objectMatch(const File& file, bool (*matches)(const QJsonObject&), std::initializer_list<const char*> damagedKeys)
{
    if (file.json.isObject())
        return matches(file.json.object()) ? Match::intact : Match::no;
    return brokenJsonNames(file, '{', damagedKeys) ? Match::damaged : Match::no;
}

}  // namespace BackupFormats

namespace Backup {

namespace {

using namespace BackupFormats;

// The format pointer refers to a static descriptor and is not owned.
struct Recognised {
    const Descriptor* format;
    File file;
    bool damaged;
};

// Fills the File step by step and stops where the bytes stop making sense: data alone for binary,
// text for valid UTF-8, and JSON when that text parses.
File fileOf(const QByteArray& data)
{
    File file{data, std::nullopt, {}, false};
    // A zero byte marks the data as binary, so `text` stays unset even if the bytes would pass as
    // UTF-8.
    if (data.contains('\0'))
        return file;
    file.text = Text::fromUtf8(data);
    if (!file.text)
        return file;
    QJsonParseError error{};
    file.json = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        file.json = {};
        const QString start = file.text->trimmed();
        // Plain text such as a list of links also fails to parse, so it counts as broken JSON only
        // if it opens like an object or array.
        file.brokenJson = start.startsWith(u'{') || start.startsWith(u'[');
    }
    return file;
}

std::optional<Recognised> recognise(const QByteArray& data)
{
    // Empty or oversized data is turned away before any parsing, and the throwing callers report
    // it as unsupported.
    if (data.isEmpty() || data.size() > maxFileSize)
        return std::nullopt;
    File file = fileOf(data);
    for (const Descriptor* format : all()) {
        const Match match = format->marks(file);
        // A damaged match ends the search as well, so the formats after it are not asked.
        if (match != Match::no)
            return Recognised{format, std::move(file), match == Match::damaged};
    }
    return std::nullopt;
}

Recognised recogniseOrThrow(const QByteArray& data)
{
    auto recognised = recognise(data);
    if (!recognised)
        throw ImportError(ImportError::unsupported);
    return std::move(*recognised);
}

// Throws for a damaged file before asking the format. A format may leave its `encrypted` callback
// unset, which counts as not encrypted.
bool encrypted(const Recognised& recognised)
{
    if (recognised.damaged)
        throw ImportError(ImportError::decodeFailed);
    return recognised.format->encrypted && recognised.format->encrypted(recognised.file);
}

}  // namespace

// Also names the format of a damaged file, where isEncrypted and read would throw.
std::optional<BackupFormat> detect(const QByteArray& data)
{
    const auto recognised = recognise(data);
    return recognised ? std::optional(recognised->format->info.format) : std::nullopt;
}

bool isEncrypted(const QByteArray& data)
{
    return encrypted(recogniseOrThrow(data));
}

BackupContents read(const QByteArray& data, const QString& password)
{
    const Recognised recognised = recogniseOrThrow(data);
    // encrypted() has to stand first: with the operands swapped, a given password would skip the
    // damage check.
    if (encrypted(recognised) && password.isEmpty())  // a damaged file says so here
        throw ImportError(ImportError::passwordRequired);
    return recognised.format->read(recognised.file, password);
}

const QList<BackupFormatInfo>& formats()
{
    // BackupFormat lists them in the order the sheet names them.
    static const QList<BackupFormatInfo> infos = [] {
        QList<BackupFormatInfo> out;
        for (const Descriptor* format : all())
            out.append(format->info);
        // all() is ordered for recognition, so the copy is sorted by enum value for display.
        std::sort(out.begin(), out.end(),
                  [](const BackupFormatInfo& a, const BackupFormatInfo& b) { return a.format < b.format; });
        return out;
    }();
    return infos;
}

QString formatName(BackupFormat format)
{
    return descriptor(format).info.name;
}

}  // namespace Backup

}  // namespace KeldrinCore
