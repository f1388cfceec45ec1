/*
 * Reads a JSON backup whose "tokens" array holds one object per account. The mark recognises a
 * file by that array, and the reader passes each token to readToken, which either hands a finished
 * draft to the collector or has the token skipped with a reason. A token that cannot be read
 * therefore does not stop the others.
 */
#include "BackupEntry.h"
#include "Formats.h"

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/Wipe.h>

namespace KeldrinCore::BackupFormats {

namespace {

// The key is stored raw, as Java's signed bytes.
std::optional<QByteArray> keyBytes(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QByteArray key;
    for (const QJsonValue& element : value.toArray()) {
        const auto byte = BackupJson::integer(element);
        // Signed and unsigned spellings of a byte are both taken: -1 and 255 each become 0xFF
        // through the mask below. One element that is no integer or lies outside the range rejects
        // the whole key, since a key with a byte left out would give wrong codes.
        if (!byte || *byte < -128 || *byte > 255)
            return std::nullopt;
        key.append(char(*byte & 0xFF));
    }
    return key;
}

QString firstText(const QJsonObject& token, std::initializer_list<const char*> keys)
{
    // The order of the keys is their precedence, and an empty value counts as absent: an empty
    // "issuerAlt" falls through to "issuerExt".
    for (const char* key : keys) {
        const QString text = token.value(QLatin1String(key)).toString();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

void readToken(BackupCollector& collector, const QJsonObject& token)
{
    const QString issuer = firstText(token, {"issuerAlt", "issuerExt", "issuerInt"});
    const QString name = firstText(token, {"labelAlt", "label"});
    auto key = keyBytes(token.value(QStringLiteral("secret")));
    if (!key)
        return collector.skipUnreadable(issuer, name);

    BackupEntry draft;
    draft.issuer = issuer;
    draft.name = name;
    // The draft carries its secret as Base32 text, so the raw key is encoded and then wiped at
    // once.
    draft.secret = Base32::encode(*key);
    wipe(*key);
    draft.algorithm = token.value(QStringLiteral("algo")).toString();
    draft.digits = BackupJson::integer(token.value(QStringLiteral("digits")));
    draft.period = BackupJson::integer(token.value(QStringLiteral("period")));
    const QString type = token.value(QStringLiteral("type")).toString().toUpper();
    if (type.isEmpty() || type == QStringLiteral("TOTP")) {
        draft.type = OtpType::totp;
        // Steam is no type of its own here: the app draws any token issued by Steam its way.
        if (issuer == QStringLiteral("Steam"))
            draft.type = OtpType::steam;
    } else if (type == QStringLiteral("HOTP")) {
        draft.type = OtpType::hotp;
        // Stored one below the counter the next code uses.
        const auto stored = BackupJson::integer(token.value(QStringLiteral("counter"))).value_or(0);
        // The largest value has no successor: adding one would overflow the signed integer.
        if (stored == std::numeric_limits<qint64>::max())
            return collector.skipUnreadable(issuer, name);
        // A stored 4 becomes 5; a missing counter was read as 0 and gives 1.
        draft.counter = stored + 1;
    } else {
        return collector.skipUnknownKind(issuer, name);
    }
    collector.add(draft);
}

bool isFreeOtpPlus(const QJsonObject& file)
{
    return file.value(QStringLiteral("tokens")).isArray();
}

BackupContents readFreeOtpPlus(const QJsonObject& file)
{
    BackupCollector collector(BackupFormat::freeOtpPlus);
    for (const QJsonValue& token : file.value(QStringLiteral("tokens")).toArray())
        readToken(collector, token.toObject());
    return collector.take();
}

}  // namespace

const Descriptor& freeOtpPlusFormat()
{
    static const Descriptor format{
        {BackupFormat::freeOtpPlus, QStringLiteral("FreeOTP+"), {QStringLiteral("json")}, true, false},
        [](const File& file) { return objectMatch(file, &isFreeOtpPlus, {"tokens"}); },
        nullptr,
        [](const File& file, const QString&) { return readFreeOtpPlus(file.json.object()); },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
