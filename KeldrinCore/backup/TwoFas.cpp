/*
 * Reads 2FAS backups, whose services are a plain array or one sealed text field. For a sealed
 * file, decryptServices splits the field, derives a key from the password and the field's salt,
 * and opens it, with the reference text helping to name the right error. Both ways give a JSON
 * array, from which readService makes an entry or a named skip per service. A malformed sealed
 * field ends the import with an exception, while an unusable service costs only itself.
 */
#include "BackupCrypto.h"
#include "BackupEntry.h"
#include "Formats.h"

namespace KeldrinCore::BackupFormats {

namespace {

// PBKDF2 rounds. The count is not read from the file, and any other value derives a key that opens
// nothing.
constexpr qint64 keyIterations = 10000;

QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString& text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

void readService(BackupCollector& collector, const QJsonObject& service)
{
    const QJsonObject otp = service.value(QStringLiteral("otp")).toObject();
    // The service's name is what the person sees and may have renamed; the link's issuer stands in.
    const QString issuer = firstNonEmpty({service.value(QStringLiteral("name")).toString(),
                                          otp.value(QStringLiteral("issuer")).toString()});
    // The account comes first; the label is used only when it is empty.
    const QString name = firstNonEmpty({otp.value(QStringLiteral("account")).toString(),
                                        otp.value(QStringLiteral("label")).toString()});
    BackupEntry draft;
    draft.issuer = issuer;
    draft.name = name;
    // The secret lies on the service itself but its parameters lie in "otp", hence the two
    // sources.
    if (!draft.readParameters(service.value(QStringLiteral("secret")), otp))
        return collector.skipUnreadable(issuer, name);
    // An absent tokenType arrives as an empty string, which counts as TOTP.
    if (!draft.setKindNamed(otp.value(QStringLiteral("tokenType")).toString(), otp.value(QStringLiteral("counter"))))
        return collector.skipUnknownKind(issuer, name);
    collector.add(draft);
}

// "ciphertext and tag:salt:iv", each Base64.
struct Sealed {
    // Still joined; unseal cuts off the last 16 bytes as the tag.
    QByteArray data;
    QByteArray salt;
    QByteArray iv;
};

Sealed sealedField(const QString& field)
{
    // ":" is not in the Base64 alphabet, so it can only be a separator, and anything but three
    // parts is malformed.
    const QStringList parts = field.split(u':');
    if (parts.size() != 3)
        throw ImportError(ImportError::decodeFailed);
    const auto data = base64(parts[0]);
    const auto salt = base64(parts[1]);
    const auto iv = base64(parts[2]);
    // 16 is the size of the GCM tag. unseal subtracts it from the data's size, so shorter data
    // would give a negative length.
    if (!data || !salt || !iv || data->size() < 16 || iv->isEmpty())
        throw ImportError(ImportError::decodeFailed);
    return {*data, *salt, *iv};
}

// No result covers a wrong key and altered data alike, so the caller chooses the error.
std::optional<BackupCrypto::SecretBytes> unseal(const Sealed& sealed, const QByteArray& key)
{
    // The tag follows the ciphertext.
    return BackupCrypto::aesGcmDecrypt(key, sealed.iv, sealed.data.first(sealed.data.size() - 16),
                                       sealed.data.last(16));
}

BackupCrypto::SecretBytes keyFor(const Sealed& sealed, const BackupCrypto::SecretBytes& password)
{
    // The salt belongs to the field, so two fields sealed with one password may still need
    // different keys.
    auto key = BackupCrypto::pbkdf2(BackupCrypto::Hash::sha256, password.bytes(), sealed.salt, keyIterations, 32);
    if (!key)
        throw ImportError(ImportError::decodeFailed);
    return std::move(*key);
}

QJsonArray decryptServices(const QJsonObject& file, const QString& password)
{
    // Converted once and used for both derivations.
    const BackupCrypto::SecretBytes secret = BackupCrypto::utf8(password);
    const Sealed services = sealedField(file.value(QStringLiteral("servicesEncrypted")).toString());
    BackupCrypto::SecretBytes key = keyFor(services, secret);
    // 2FAS seals a short reference text with the same password. Its tag opening proves the password,
    // so a failure after it is damage; a file without one cannot tell the two apart.
    bool passwordProven = false;
    if (const QString field = file.value(QStringLiteral("reference")).toString(); !field.isEmpty()) {
        // With equal salts the password and rounds give the same key, so it is copied, which saves
        // a second run of 10000 rounds.
        const Sealed reference = sealedField(field);
        const BackupCrypto::SecretBytes referenceKey = reference.salt == services.salt
            ? BackupCrypto::SecretBytes(key.bytes())
            : keyFor(reference, secret);
        // Only whether it opens matters; the text inside is not compared with anything.
        if (!unseal(reference, referenceKey.bytes()))
            throw ImportError(ImportError::wrongPassword);
        passwordProven = true;
    }
    const auto plain = unseal(services, key.bytes());
    if (!plain)
        throw ImportError(passwordProven ? ImportError::decodeFailed : ImportError::wrongPasswordOrDamaged);
    return jsonArray(plain->bytes());
}

bool isTwoFas(const QJsonObject& file)
{
    return file.contains(QStringLiteral("schemaVersion"))
        && (file.value(QStringLiteral("services")).isArray()
            || file.value(QStringLiteral("servicesEncrypted")).isString());
}

bool twoFasEncrypted(const QJsonObject& file)
{
    // An empty text counts as not sealed, and the file is then read from "services".
    return !file.value(QStringLiteral("servicesEncrypted")).toString().isEmpty();
}

BackupContents readTwoFas(const QJsonObject& file, const QString& password)
{
    // Newer schemas are read as the latest known: a service that no longer fits is named.
    const QJsonArray services = twoFasEncrypted(file)
        ? decryptServices(file, password)
        : file.value(QStringLiteral("services")).toArray();
    // Created only after decryption, so a wrong password throws before any entry is gathered.
    BackupCollector collector(BackupFormat::twoFas);
    for (const QJsonValue& service : services) {
        // An element that is no object has no names to show, but is still recorded as skipped.
        if (service.isObject())
            readService(collector, service.toObject());
        else
            collector.skipUnreadable({}, {});
    }
    return collector.take();
}

}  // namespace

const Descriptor& twoFasFormat()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Descriptor format{
        {BackupFormat::twoFas, QStringLiteral("2FAS"), {QStringLiteral("2fas")}, true, true},
        [](const File& file) { return objectMatch(file, &isTwoFas, {"schemaVersion"}); },
        [](const File& file) { return twoFasEncrypted(file.json.object()); },
        [](const File& file, const QString& password) { return readTwoFas(file.json.object(), password); },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
