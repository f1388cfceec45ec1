/*
 * Reads Authenticator Pro backups in three shapes: plain JSON and two encrypted layouts, told
 * apart by the letter case of the name they begin with. An encrypted file is cut at fixed offsets,
 * its key is derived from the password, and the decrypted text goes through the same reader as
 * plain JSON. Damage to the file throws; an entry that does not fit is reported as skipped while
 * the others are kept.
 */
#include "BackupCrypto.h"
#include "BackupEntry.h"
#include "Formats.h"

namespace KeldrinCore::BackupFormats {

namespace {

const QByteArray currentMagic = QByteArrayLiteral("AUTHENTICATORPRO");
const QByteArray legacyMagic = QByteArrayLiteral("AuthenticatorPro");

// Current files: Argon2id with the app's fixed parameters, then AES-256-GCM.
constexpr qsizetype saltSize = 16;
constexpr qsizetype ivSize = 12;
constexpr qsizetype tagSize = 16;
// The file stores none of these numbers, so changing one would make existing backups fail to open.
// The memory is 65536 KiB, or 64 MiB.
constexpr quint32 kdfIterations = 3;
constexpr quint32 kdfMemoryKiB = 65536;
constexpr quint32 kdfParallelism = 4;
// Legacy files: PBKDF2-SHA1, then AES-256-CBC without a MAC.
constexpr qsizetype legacySaltSize = 20;
constexpr qsizetype legacyIvSize = 16;
constexpr qint64 legacyIterations = 64000;

// Layout: 16 bytes of name, 16 of salt, 12 of IV, then ciphertext and a 16-byte tag. The header is
// 44 bytes and the shortest file accepted is 60. A shorter one throws, as no password could open
// it, while none means that decryption failed.
std::optional<BackupCrypto::SecretBytes> decryptCurrent(const QByteArray& data, const QByteArray& password)
{
    const qsizetype header = currentMagic.size() + saltSize + ivSize;
    if (data.size() < header + tagSize)
        throw ImportError(ImportError::decodeFailed);
    const auto key = BackupCrypto::argon2id(password, data.sliced(currentMagic.size(), saltSize), kdfIterations,
                                            kdfMemoryKiB, kdfParallelism, 32);
    if (!key)
        throw ImportError(ImportError::decodeFailed);
    const QByteArray body = data.sliced(header);
    return BackupCrypto::aesGcmDecrypt(key->bytes(), data.sliced(currentMagic.size() + saltSize, ivSize),
                                       body.first(body.size() - tagSize), body.last(tagSize));
}

// Layout: 16 bytes of name, 20 of salt, 16 of IV, then ciphertext in whole 16-byte blocks. The
// header is 52 bytes, so 68 bytes pass and 75 throw, since 23 is no multiple of 16.
std::optional<BackupCrypto::SecretBytes> decryptLegacy(const QByteArray& data, const QByteArray& password)
{
    const qsizetype header = legacyMagic.size() + legacySaltSize + legacyIvSize;
    if (data.size() < header + 16 || (data.size() - header) % 16 != 0)
        throw ImportError(ImportError::decodeFailed);
    const auto key = BackupCrypto::pbkdf2(BackupCrypto::Hash::sha1, password,
                                          data.sliced(legacyMagic.size(), legacySaltSize), legacyIterations, 32);
    if (!key)
        throw ImportError(ImportError::decodeFailed);
    // A wrong key usually breaks the padding and gives none, but about one time in 256 the padding
    // fits by chance and garbage comes back, so the caller must still check the text.
    return BackupCrypto::aesCbcDecrypt(key->bytes(), data.sliced(legacyMagic.size() + legacySaltSize, legacyIvSize),
                                       data.sliced(header));
}

void readAuthenticator(BackupCollector& collector, const QJsonObject& entry)
{
    const QString issuer = entry.value(QStringLiteral("Issuer")).toString();
    const QString name = entry.value(QStringLiteral("Username")).toString();
    const QJsonValue secret = entry.value(QStringLiteral("Secret"));
    const auto type = BackupJson::integer(entry.value(QStringLiteral("Type")));
    const auto algorithm = BackupJson::integer(entry.value(QStringLiteral("Algorithm")));
    // The type is required, as nothing else tells the kind; a missing or null secret passes on as
    // empty text.
    if (!(secret.isString() || secret.isNull() || secret.isUndefined()) || !type)
        return collector.skipUnreadable(issuer, name);

    BackupEntry draft;
    draft.issuer = issuer;
    draft.name = name;
    draft.secret = secret.toString();
    switch (algorithm.value_or(0)) {
    case 0:
        draft.algorithm = QStringLiteral("SHA1");
        break;
    case 1:
        draft.algorithm = QStringLiteral("SHA256");
        break;
    case 2:
        draft.algorithm = QStringLiteral("SHA512");
        break;
    default:
        // The dereference holds because a missing number took case 0. An unlisted one is kept as
        // text, so 7 goes on as "7".
        draft.algorithm = QString::number(*algorithm);
        break;
    }
    draft.digits = BackupJson::integer(entry.value(QStringLiteral("Digits")));
    draft.period = BackupJson::integer(entry.value(QStringLiteral("Period")));
    switch (*type) {
    case 1:
        draft.type = OtpType::hotp;
        // A missing counter becomes 0 here, whereas the Aegis reader skips such an entry.
        draft.counter = BackupJson::integer(entry.value(QStringLiteral("Counter"))).value_or(0);
        break;
    case 2:
        draft.type = OtpType::totp;
        break;
    case 3:
        draft.foreignKind = ForeignKinds::motp;
        break;
    case 4:
        draft.type = OtpType::steam;
        break;
    case 5:
        draft.foreignKind = ForeignKinds::yandex;
        break;
    default:
        return collector.skipUnknownKind(issuer, name);
    }
    collector.add(draft);
}

bool isAuthenticatorProEncrypted(const QByteArray& data)
{
    return data.startsWith(currentMagic) || data.startsWith(legacyMagic);
}

bool isAuthenticatorPro(const QJsonObject& file)
{
    return file.value(QStringLiteral("Authenticators")).isArray();
}

BackupContents readAuthenticatorPro(const QJsonObject& file)
{
    BackupCollector collector(BackupFormat::authenticatorPro);
    // An element that is no object turns into an empty one, lacks a type and so is skipped as
    // unreadable, without names.
    for (const QJsonValue& entry : file.value(QStringLiteral("Authenticators")).toArray())
        readAuthenticator(collector, entry.toObject());
    return collector.take();
}

BackupContents readAuthenticatorProEncrypted(const QByteArray& data, const QString& password)
{
    const BackupCrypto::SecretBytes secret = BackupCrypto::utf8(password);
    // Data without the current name is taken as legacy, so one of the two names must have been
    // matched before this call.
    const auto plain = data.startsWith(currentMagic) ? decryptCurrent(data, secret.bytes())
                                                     : decryptLegacy(data, secret.bytes());
    // Neither scheme checks the key apart from the payload (one GCM tag; CBC's padding): a wrong
    // password and damage fail alike.
    if (!plain)
        throw ImportError(ImportError::wrongPasswordOrDamaged);
    QJsonObject file;
    try {
        file = jsonObject(plain->bytes());
    } catch (const ImportError&) {
        // Without a MAC a wrong legacy key shows only as text that is no JSON.
        if (!data.startsWith(currentMagic))
            throw ImportError(ImportError::wrongPasswordOrDamaged);
        // In the current scheme the tag already matched, so the password was right and the content
        // itself is at fault.
        throw;
    }
    if (!isAuthenticatorPro(file))
        throw ImportError(ImportError::decodeFailed);
    return readAuthenticatorPro(file);
}

}  // namespace

const Descriptor& authenticatorProFormat()
{
    static const Descriptor format{
        {BackupFormat::authenticatorPro, QStringLiteral("Authenticator Pro"),
         {QStringLiteral("json"), QStringLiteral("bin"), QStringLiteral("authpro")}, true, true},
        [](const File& file) {
            // Its encrypted files open with the app's name.
            if (isAuthenticatorProEncrypted(file.data))
                return Match::intact;
            return objectMatch(file, &isAuthenticatorPro, {"Authenticators"});
        },
        [](const File& file) { return !file.json.isObject(); },
        [](const File& file, const QString& password) {
            return file.json.isObject() ? readAuthenticatorPro(file.json.object())
                                        : readAuthenticatorProEncrypted(file.data, password);
        },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
