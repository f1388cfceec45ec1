/*
 * Puts an account's algorithm, kind and secret into the words an exported link carries.
 */
#include "ExportFields.h"

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/Wipe.h>

namespace KeldrinCore::ExportFields {

QString algorithmName(OtpAlgorithm algorithm)
{
    // MD5 and an unspecified algorithm both leave as SHA1, because effective() folds them into it
    // first.
    switch (effective(algorithm)) {
    case OtpAlgorithm::sha256:
        return QStringLiteral("SHA256");
    case OtpAlgorithm::sha512:
        return QStringLiteral("SHA512");
    default:
        return QStringLiteral("SHA1");
    }
}

QString typeName(OtpType type)
{
    switch (type) {
    case OtpType::hotp:
        return QStringLiteral("hotp");
    case OtpType::steam:
        return QStringLiteral("steam");
    case OtpType::unspecified:
    case OtpType::totp:
        break;
    }
    return QStringLiteral("totp");
}

QString secret(const QString& stored)
{
    auto bytes = Base32::decode(stored);
    if (!bytes)
        return stored;
    QString text = Base32::encode(*bytes);
    // Only the raw bytes are wiped; the returned text still holds the secret and is the caller's
    // to wipe.
    wipe(*bytes);
    return text;
}

}  // namespace KeldrinCore::ExportFields
