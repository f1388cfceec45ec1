/*
 * Writes accounts as a sealed Aegis vault that readAegis can open again. Each account becomes a
 * JSON entry, the entries are sealed with a fresh random master key, and that key is sealed in
 * turn with a key that scrypt derives from the password. Salt, cost numbers, nonces and tags go
 * into the file in the clear, since a reader needs them before it can decrypt anything.
 */
#include <KeldrinCore/Backup.h>

#include "BackupCrypto.h"
#include "ExportFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace KeldrinCore::Backup {

namespace {

// Aegis's own defaults for a new password slot.
constexpr quint64 scryptN = 32768;
// scrypt takes about 128 * N * r bytes: 128 * 32768 * 8 is 32 MiB. The slot records all three
// numbers, so changing them leaves older files readable.
constexpr quint64 scryptR = 8;
constexpr quint64 scryptP = 1;
constexpr int nonceLength = 12;

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// A null id gets a fresh UUID, so an account without one has a different UUID in each export; the
// slot passes {} to get just that.
QString uuidText(const QUuid& id)
{
    return (id.isNull() ? QUuid::createUuid() : id).toString(QUuid::WithoutBraces);
}

QJsonObject sealParams(const QByteArray& nonce, const QByteArray& tag)
{
    return QJsonObject{{QStringLiteral("nonce"), hexText(nonce)}, {QStringLiteral("tag"), hexText(tag)}};
}

QJsonObject entry(const Account& account)
{
    // Steam codes have fixed parameters, so whatever the account holds for algorithm, digits and
    // period is ignored.
    const bool hotp = account.type == OtpType::hotp;
    const bool steam = account.type == OtpType::steam;
    QJsonObject info{
        {QStringLiteral("secret"), ExportFields::secret(account.secret)},
        {QStringLiteral("algo"), ExportFields::algorithmName(steam ? Steam::algorithm : account.algorithm)},
        {QStringLiteral("digits"), steam ? Steam::digits : account.digits},
    };
    // An entry carries either a counter or a period; the reader skips an HOTP entry that has no
    // counter.
    if (hotp)
        info.insert(QStringLiteral("counter"), account.counter);
    else
        info.insert(QStringLiteral("period"), steam ? Steam::period : account.period);
    return QJsonObject{
        {QStringLiteral("type"), ExportFields::typeName(account.type)},
        {QStringLiteral("uuid"), uuidText(account.id)},
        {QStringLiteral("name"), account.label},
        {QStringLiteral("issuer"), account.issuer},
        {QStringLiteral("note"), QString()},
        {QStringLiteral("favorite"), false},
        {QStringLiteral("icon"), QJsonValue::Null},
        {QStringLiteral("info"), info},
        {QStringLiteral("groups"), QJsonArray()},
    };
}

}  // namespace

QByteArray exportAegis(const QList<Account>& accounts, const QString& password)
{
    QJsonArray entries;
    for (const Account& account : accounts)
        entries.append(entry(account));
    // The mark sits inside the sealed content, so a reader sees it only after decrypting; its mere
    // presence makes readAegis keep the names exactly.
    const QJsonObject content{
        {QStringLiteral("version"), 3},
        {QStringLiteral("entries"), entries},
        {QStringLiteral("groups"), QJsonArray()},
        {QLatin1String(ExportFields::ownAegisMark), ExportFields::ownAegisVersion},
    };
    const BackupCrypto::SecretBytes plain(QJsonDocument(content).toJson(QJsonDocument::Compact));

    const BackupCrypto::SecretBytes masterKey(BackupCrypto::randomBytes(32));
    const QByteArray salt = BackupCrypto::randomBytes(32);
    const auto derived = BackupCrypto::scrypt(BackupCrypto::utf8(password).bytes(), salt, scryptN, scryptR, scryptP, 32);
    if (!derived)
        throw std::runtime_error("scrypt refused");
    // Each seal draws its own nonce, because GCM loses its protection when a nonce repeats under
    // one key.
    const QByteArray slotNonce = BackupCrypto::randomBytes(nonceLength);
    const auto [wrappedKey, slotTag] = BackupCrypto::aesGcmEncrypt(derived->bytes(), slotNonce, masterKey.bytes());
    const QByteArray contentNonce = BackupCrypto::randomBytes(nonceLength);
    const auto [sealed, contentTag] = BackupCrypto::aesGcmEncrypt(masterKey.bytes(), contentNonce, plain.bytes());

    const QJsonObject slot{
        {QStringLiteral("type"), 1},
        {QStringLiteral("uuid"), uuidText({})},
        {QStringLiteral("key"), hexText(wrappedKey)},
        {QStringLiteral("key_params"), sealParams(slotNonce, slotTag)},
        {QStringLiteral("n"), qint64(scryptN)},
        {QStringLiteral("r"), qint64(scryptR)},
        {QStringLiteral("p"), qint64(scryptP)},
        {QStringLiteral("salt"), hexText(salt)},
        // Slots made after Aegis fixed its password encoding say so; without it Aegis would
        // try the old, wrong encoding too.
        {QStringLiteral("repaired"), true},
        {QStringLiteral("is_backup"), false},
    };
    // The string under "db" is what marks the vault as sealed. The content's nonce and tag go to
    // the header, the master key's stay in the slot.
    const QJsonObject file{
        {QStringLiteral("version"), 1},
        {QStringLiteral("header"),
         QJsonObject{{QStringLiteral("slots"), QJsonArray{slot}},
                     {QStringLiteral("params"), sealParams(contentNonce, contentTag)}}},
        {QStringLiteral("db"), QString::fromLatin1(sealed.toBase64())},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

}  // namespace KeldrinCore::Backup
