/*
 * Reads Ente Auth exports in two shapes: plain text of otpauth lines, and a JSON object whose
 * payload is sealed with a password. Whether the file parsed as a JSON object decides if a
 * password is needed and which reader runs. The sealed path derives a key, opens one stream
 * message and hands the plaintext to readLinkText, so both shapes end in the same line reader.
 */
#include "BackupCrypto.h"
#include "BackupEntry.h"
#include "Formats.h"

namespace KeldrinCore::BackupFormats {

namespace {

bool isEnteEncrypted(const QJsonObject& file)
{
    // Presence is enough to claim the file; what the keys hold is judged by the reader, which
    // throws decodeFailed.
    return file.value(QStringLiteral("kdfParams")).isObject() && file.contains(QStringLiteral("encryptedData"))
        && file.contains(QStringLiteral("encryptionNonce"));
}

BackupContents readEnteEncrypted(const QJsonObject& file, const QString& password)
{
    const QJsonObject kdf = file.value(QStringLiteral("kdfParams")).toObject();
    const auto memLimit = BackupJson::integer(kdf.value(QStringLiteral("memLimit")));
    const auto opsLimit = BackupJson::integer(kdf.value(QStringLiteral("opsLimit")));
    const auto salt = base64(kdf.value(QStringLiteral("salt")).toString());
    const auto sealed = base64(file.value(QStringLiteral("encryptedData")).toString());
    const auto header = base64(file.value(QStringLiteral("encryptionNonce")).toString());
    // A negative limit must stop here, since the casts to quint64 below would turn it into an
    // enormous cost.
    if (!memLimit || !opsLimit || !salt || !sealed || !header || *memLimit < 1 || *opsLimit < 1)
        throw ImportError(ImportError::decodeFailed);
    const auto key = BackupCrypto::sodiumPwhash(BackupCrypto::utf8(password).bytes(), *salt, quint64(*opsLimit),
                                                quint64(*memLimit), 32);
    if (!key)
        throw ImportError(ImportError::decodeFailed);
    // One message sealed with the whole export: Ente has ended it with the final tag and with the
    // plain message tag. Nothing checks the password apart from it.
    const auto message = BackupCrypto::secretstreamPullOne(key->bytes(), *header, *sealed);
    if (!message)
        throw ImportError(ImportError::wrongPasswordOrDamaged);
    // The message has authenticated by now, so an unexpected tag is put down to the format and not
    // to the password.
    if (message->tag != BackupCrypto::StreamTag::final && message->tag != BackupCrypto::StreamTag::message)
        throw ImportError(ImportError::decodeFailed);
    return readLinkText(utf8Text(message->plain.bytes()), BackupFormat::enteAuth);
}

// The plain export is otpauth lines, each with a codeDisplay item of Ente's own.
bool isEnteText(const QString& text)
{
    return isLinkText(text) && text.contains(QStringLiteral("codeDisplay="));
}

}  // namespace

const Descriptor& enteAuthFormat()
{
    static const Descriptor format{
        {BackupFormat::enteAuth, QStringLiteral("Ente Auth"), {QStringLiteral("txt")}, true, true},
        [](const File& file) {
            // Broken JSON must not pass as text: it goes on to objectMatch, which can still tell a
            // damaged sealed export by its kdfParams key.
            if (file.text && !file.json.isObject() && !file.brokenJson && isEnteText(*file.text))
                return Match::intact;
            return objectMatch(file, &isEnteEncrypted, {"kdfParams"});
        },
        [](const File& file) { return file.json.isObject(); },
        [](const File& file, const QString& password) {
            // Reading the text unchecked relies on the mark above: a file that is no JSON object
            // is intact only when its text is set.
            return file.json.isObject() ? readEnteEncrypted(file.json.object(), password)
                                        : readLinkText(*file.text, BackupFormat::enteAuth);
        },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
