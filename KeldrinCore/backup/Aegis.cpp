/*
 * Reads Aegis vaults, plain or sealed with a password, into a BackupContents. A sealed vault has
 * two layers: the password opens a slot that holds the master key, and that key opens the text in
 * "db", which then takes the same path as a plain vault's content. Damage to the vault as a whole
 * throws, while an entry that does not fit is reported as skipped and the rest are kept.
 */
#include "BackupCrypto.h"
#include "BackupEntry.h"
#include "ExportFields.h"
#include "Formats.h"

namespace KeldrinCore::BackupFormats {

namespace {

// Password slots: scrypt of the password unwraps the master key with AES-256-GCM.
constexpr int passwordSlot = 1;

// What AES-GCM needs besides the key and the ciphertext. The ciphertext lives elsewhere: in the
// slot's "key" for the master key, in the file's "db" for the content.
struct Sealed {
    QByteArray nonce;
    QByteArray tag;
};

// None when either member is missing, is not hex or has the wrong size. The tag must be exactly 16
// bytes, 32 hex digits, so a shortened tag cannot weaken the check; the nonce only has to be
// non-empty.
std::optional<Sealed> sealedParams(const QJsonValue& value)
{
    const QJsonObject params = value.toObject();
    const auto nonce = hex(params.value(QStringLiteral("nonce")).toString());
    const auto tag = hex(params.value(QStringLiteral("tag")).toString());
    if (!nonce || !tag || nonce->isEmpty() || tag->size() != 16)
        return std::nullopt;
    return Sealed{*nonce, *tag};
}

// Tries the password slots in file order and returns the first key that opens. None means that at
// least one well-formed slot was tried and none opened, which the caller reports as a wrong
// password; a malformed slot met on the way, or no password slot at all, throws instead.
std::optional<BackupCrypto::SecretBytes> unwrapMasterKey(const QJsonArray& passwordSlots, const QString& password)
{
    const BackupCrypto::SecretBytes secret = BackupCrypto::utf8(password);
    bool anySlot = false;
    for (const QJsonValue& value : passwordSlots) {
        const QJsonObject slot = value.toObject();
        if (BackupJson::integer(slot.value(QStringLiteral("type"))) != passwordSlot)
            continue;
        const auto salt = hex(slot.value(QStringLiteral("salt")).toString());
        const auto wrapped = hex(slot.value(QStringLiteral("key")).toString());
        const auto params = sealedParams(slot.value(QStringLiteral("key_params")));
        const auto n = BackupJson::integer(slot.value(QStringLiteral("n")));
        const auto r = BackupJson::integer(slot.value(QStringLiteral("r")));
        const auto p = BackupJson::integer(slot.value(QStringLiteral("p")));
        // The lower bounds must hold before the casts to quint64 below, where -1 would become
        // 18446744073709551615.
        if (!salt || !wrapped || !params || !n || !r || !p || *n < 2 || *r < 1 || *p < 1)
            throw ImportError(ImportError::decodeFailed);
        anySlot = true;
        const auto derived = BackupCrypto::scrypt(secret.bytes(), *salt, quint64(*n), quint64(*r), quint64(*p), 32);
        if (!derived)
            throw ImportError(ImportError::decodeFailed);
        // GCM checks the tag, so a wrong password gives no key here rather than a garbage one, and
        // the loop goes on to the next slot.
        if (auto key = BackupCrypto::aesGcmDecrypt(derived->bytes(), params->nonce, *wrapped, params->tag))
            return key;
    }
    if (!anySlot)
        throw ImportError(ImportError::decodeFailed);
    return std::nullopt;
}

QJsonObject decryptDatabase(const QJsonObject& file, const QString& password)
{
    const QJsonObject header = file.value(QStringLiteral("header")).toObject();
    // These fields are checked before the slots, so a vault with damaged outer fields fails
    // without the slow scrypt.
    const auto params = sealedParams(header.value(QStringLiteral("params")));
    const auto sealed = base64(file.value(QStringLiteral("db")).toString());
    if (!params || !sealed)
        throw ImportError(ImportError::decodeFailed);
    // Each password slot wraps the master key on its own: a slot that does not open is the password.
    const auto key = unwrapMasterKey(header.value(QStringLiteral("slots")).toArray(), password);
    if (!key)
        throw ImportError(ImportError::wrongPassword);
    // The master key opened: a failure now is damage, not the password.
    const auto plain = BackupCrypto::aesGcmDecrypt(key->bytes(), params->nonce, *sealed, params->tag);
    if (!plain)
        throw ImportError(ImportError::decodeFailed);
    return jsonObject(plain->bytes());
}

void readEntry(BackupCollector& collector, const QJsonObject& entry, bool ownFile)
{
    const QString issuer = entry.value(QStringLiteral("issuer")).toString();
    const QString name = entry.value(QStringLiteral("name")).toString();
    const QJsonObject info = entry.value(QStringLiteral("info")).toObject();
    const QString type = entry.value(QStringLiteral("type")).toString().toLower();
    const auto secret = info.value(QStringLiteral("secret"));
    // A null secret passes on as empty text; a missing one, or a number, makes the entry
    // unreadable.
    if (!info.contains(QStringLiteral("secret")) || !(secret.isString() || secret.isNull()))
        return collector.skipUnreadable(issuer, name);

    BackupEntry draft;
    draft.issuer = issuer;
    draft.name = name;
    draft.exactNames = ownFile;
    draft.secret = secret.toString();
    draft.algorithm = info.value(QStringLiteral("algo")).toString();
    draft.digits = BackupJson::integer(info.value(QStringLiteral("digits")));
    draft.period = BackupJson::integer(info.value(QStringLiteral("period")));
    if (type == QStringLiteral("totp")) {
        draft.type = OtpType::totp;
    } else if (type == QStringLiteral("hotp")) {
        draft.type = OtpType::hotp;
        // Without its counter an HOTP entry would give codes from the wrong position, so it is
        // skipped rather than started at 0.
        const auto counter = BackupJson::integer(info.value(QStringLiteral("counter")));
        if (!counter)
            return collector.skipUnreadable(issuer, name);
        draft.counter = *counter;
    } else if (type == QStringLiteral("steam")) {
        draft.type = OtpType::steam;
    } else if (type == QStringLiteral("motp")) {
        // A kind Keldrin does not compute still goes to the collector, marked with its name; a
        // type not listed here ends at skipUnknownKind instead.
        draft.foreignKind = ForeignKinds::motp;
    } else if (type == QStringLiteral("yandex")) {
        draft.foreignKind = ForeignKinds::yandex;
    } else {
        return collector.skipUnknownKind(issuer, name);
    }
    collector.add(draft);
}

bool isAegis(const QJsonObject& file)
{
    return file.value(QStringLiteral("header")).isObject()
        && (file.value(QStringLiteral("db")).isObject() || file.value(QStringLiteral("db")).isString());
}

bool aegisEncrypted(const QJsonObject& file)
{
    return file.value(QStringLiteral("db")).isString();
}

BackupContents readAegis(const QJsonObject& file, const QString& password)
{
    const QJsonObject database = aegisEncrypted(file) ? decryptDatabase(file, password)
                                                      : file.value(QStringLiteral("db")).toObject();
    // Later content versions are read as the latest known: entries that no longer fit are named.
    const QJsonValue entries = database.value(QStringLiteral("entries"));
    // An empty array is a valid vault with no accounts; a missing or different value is damage.
    if (!entries.isArray())
        throw ImportError(ImportError::decodeFailed);
    // Other apps' vaults name their entries as links do ("GitHub:carol" under GitHub is carol);
    // Keldrin's own keep every name as it went out.
    const bool ownFile = database.contains(QLatin1String(ExportFields::ownAegisMark));
    BackupCollector collector(BackupFormat::aegis);
    for (const QJsonValue& entry : entries.toArray()) {
        if (entry.isObject())
            readEntry(collector, entry.toObject(), ownFile);
        else
            collector.skipUnreadable({}, {});
    }
    return collector.take();
}

}  // namespace

const Descriptor& aegisFormat()
{
    static const Descriptor format{
        {BackupFormat::aegis, QStringLiteral("Aegis"), {QStringLiteral("json")}, true, true},
        [](const File& file) { return objectMatch(file, &isAegis, {"header", "db"}); },
        [](const File& file) { return aegisEncrypted(file.json.object()); },
        [](const File& file, const QString& password) { return readAegis(file.json.object(), password); },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
