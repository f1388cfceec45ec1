/*
 * Reads a JSON backup that is either plain, with an "entries" array, or sealed with a password,
 * with "salt" and "content" strings. readProton decrypts a sealed file first, so both forms
 * continue as the same kind of object, and readEntry then sorts each entry into an account or a
 * skipped one. Trouble with the file as a whole is thrown as an ImportError, while trouble with a
 * single entry only goes to the collector.
 */
#include "BackupCrypto.h"
#include "BackupEntry.h"
#include "Formats.h"

#include <KeldrinCore/OtpImport.h>

namespace KeldrinCore::BackupFormats {

namespace {

// The app's fixed parameters: they are not in the file.
constexpr quint32 kdfIterations = 2;
constexpr quint32 kdfMemoryKiB = 19456;
constexpr quint32 kdfParallelism = 1;
constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;
// Authenticated along with the ciphertext: if a single byte here differs from what the file was
// sealed with, decryption fails even with the right password.
const QByteArray associatedData = QByteArrayLiteral("proton.authenticator.export.v1");

QJsonObject decrypt(const QJsonObject& file, const QString& password)
{
    const auto salt = base64(file.value(QStringLiteral("salt")).toString());
    const auto sealed = base64(file.value(QStringLiteral("content")).toString());
    // The content is nonce, ciphertext and tag in a row, so fewer than 12 + 16 = 28 bytes cannot
    // hold them and the slices below would go out of range. Of 100 bytes, 12 are the nonce, 72 the
    // ciphertext and 16 the tag.
    if (!salt || !sealed || sealed->size() < nonceSize + tagSize)
        throw ImportError(ImportError::decodeFailed);
    const auto key = BackupCrypto::argon2id(BackupCrypto::utf8(password).bytes(), *salt, kdfIterations, kdfMemoryKiB,
                                            kdfParallelism, 32);
    if (!key)
        throw ImportError(ImportError::decodeFailed);
    const QByteArray body = sealed->sliced(nonceSize);
    const auto plain = BackupCrypto::aesGcmDecrypt(key->bytes(), sealed->first(nonceSize),
                                                   body.first(body.size() - tagSize), body.last(tagSize),
                                                   associatedData);
    // One GCM tag over everything and no key check: a wrong password and damage fail alike.
    if (!plain)
        throw ImportError(ImportError::wrongPasswordOrDamaged);
    return jsonObject(plain->bytes());
}

void readEntry(BackupCollector& collector, const QJsonObject& entry)
{
    const QJsonObject content = entry.value(QStringLiteral("content")).toObject();
    const QString name = content.value(QStringLiteral("name")).toString();
    const QString uri = content.value(QStringLiteral("uri")).toString();
    const QString type = content.value(QStringLiteral("entry_type")).toString();
    // Asked before the stated type, so such a link is read as Steam whatever "entry_type" says.
    if (uri.startsWith(steamScheme)) {
        // Steam's own form holds nothing but the secret; the entry's name is the account.
        BackupEntry draft;
        draft.issuer = QStringLiteral("Steam");
        draft.name = name;
        draft.type = OtpType::steam;
        draft.secret = uri.mid(steamScheme.size());
        return collector.add(draft);
    }
    // A Steam entry may also hold an otpauth link, which goes on to addLink below; any other text
    // is given up here. An entry has a single name, and it takes the issuer's place in the
    // reports.
    if (type == QStringLiteral("Steam") && !OtpImport::isOtpAuth(uri))
        return collector.skipUnreadable(name, {});
    if (!type.isEmpty() && type != QStringLiteral("Totp") && type != QStringLiteral("Steam"))
        return collector.skipUnknownKind(name, {});
    // Its links are form-encoded: a "+" in the query stands for a space.
    QString link = uri;
    // Only the part from "?" on is changed, since a "+" in the label stands for itself:
    // "a+b?issuer=My+Bank" becomes "a+b?issuer=My%20Bank".
    if (const qsizetype query = link.indexOf(u'?'); query >= 0)
        link = link.left(query) + link.mid(query).replace(u'+', QStringLiteral("%20"));
    collector.addLink(link, name);
}

bool isProton(const QJsonObject& file)
{
    return file.contains(QStringLiteral("version"))
        && (file.value(QStringLiteral("entries")).isArray()
            || (file.value(QStringLiteral("salt")).isString() && file.value(QStringLiteral("content")).isString()));
}

// Holds only for a file isProton has accepted; any other object without an "entries" array would
// count as sealed too.
bool protonEncrypted(const QJsonObject& file)
{
    return !file.value(QStringLiteral("entries")).isArray();
}

BackupContents readProton(const QJsonObject& file, const QString& password)
{
    const QJsonObject plain = protonEncrypted(file) ? decrypt(file, password) : file;
    // Checked here because decrypted content has not passed through isProton and may be any JSON
    // object.
    const QJsonValue entries = plain.value(QStringLiteral("entries"));
    if (!entries.isArray())
        throw ImportError(ImportError::decodeFailed);
    BackupCollector collector(BackupFormat::protonAuthenticator);
    for (const QJsonValue& entry : entries.toArray())
        readEntry(collector, entry.toObject());
    return collector.take();
}

}  // namespace

const Descriptor& protonFormat()
{
    static const Descriptor format{
        {BackupFormat::protonAuthenticator, QStringLiteral("Proton Authenticator"), {QStringLiteral("json")}, true,
         true},
        [](const File& file) { return objectMatch(file, &isProton, {"entries", "version"}); },
        [](const File& file) { return protonEncrypted(file.json.object()); },
        [](const File& file, const QString& password) { return readProton(file.json.object(), password); },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
