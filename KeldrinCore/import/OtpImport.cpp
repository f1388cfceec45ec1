/*
 * Turns otpauth links, migration exports and typed-in fields into accounts. parse trims the text
 * and chooses by prefix: a migration link has its Base64 payload read field by field, with
 * parseOtpParameters building each entry, while a plain link goes to parseOtpAuth. Both routes,
 * and manual, end in newAccount, which gives the account its id and creation time. Input that
 * cannot be used is reported by throwing ImportError, except that a migration drops a failing
 * entry and keeps the others.
 */
#include "OtpImport.h"

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/Base64.h>
#include "LinkUri.h"
#include "ProtoReader.h"
#include <KeldrinCore/Text.h>

#include <QRegularExpression>

#include <algorithm>

namespace KeldrinCore::OtpImport {

namespace {

// Must stay above the two prefixes: they are built from it during start-up, in the order written
// here.
const QString scheme = QStringLiteral("otpauth");
const QString migrationPrefix = scheme + QStringLiteral("-migration://");
const QString otpAuthPrefix = scheme + QStringLiteral("://");
// A Steam link names no issuer at times; its codes are Steam's all the same.
const QString steamIssuer = QStringLiteral("Steam");

// The id is random and the time is now, so importing the same link twice gives two accounts that
// differ in id.
Account newAccount(const QString& issuer, const QString& label, const QString& secret, OtpAlgorithm algorithm,
                   qint64 digits, qint64 period, OtpType type, qint64 counter)
{
    return Account(QUuid::createUuid(), issuer, label, secret, algorithm, digits, period, type, counter, Date::now());
}

// Bytes that are not UTF-8 become an empty text instead of an error, so a damaged name does not
// cost the entry its secret.
QString utf8OrEmpty(const QByteArray& bytes)
{
    return Text::fromUtf8(bytes).value_or(QString());
}

// An unknown code is kept as unspecified rather than refused; such an account still gets codes,
// computed with SHA-1.
OtpAlgorithm algorithmFromCode(qint64 code)
{
    switch (code) {
    case 1:
        return OtpAlgorithm::sha1;
    case 2:
        return OtpAlgorithm::sha256;
    case 3:
        return OtpAlgorithm::sha512;
    case 4:
        return OtpAlgorithm::md5;
    default:
        return OtpAlgorithm::unspecified;
    }
}

// Only 0 and 1 are told apart; every other number is taken as time-based. An account left
// unspecified also gets time-based codes, since TOTP::generate singles out only hotp and steam.
OtpType typeFromCode(qint64 code)
{
    if (code == 0)
        return OtpType::unspecified;
    if (code == 1)
        return OtpType::hotp;
    return OtpType::totp;
}

// A text field of an entry: "" when it is cut short or not UTF-8.
QString readText(ProtoReader& reader)
{
    const auto bytes = reader.readLengthDelimited();
    return bytes ? utf8OrEmpty(*bytes) : QString();
}

// One account entry of an export payload.
Account parseOtpParameters(const QByteArray& entry)
{
    if (entry.isEmpty())
        throw ImportError(ImportError::missingSecret);

    ProtoReader reader(entry);
    QByteArray secret;
    QString name;
    QString issuer;
    // These values stand when the entry lacks the field. If a field occurs twice, the later one
    // overwrites the earlier.
    OtpAlgorithm algorithm = OtpAlgorithm::unspecified;
    qint64 digits = 6;
    OtpType type = OtpType::totp;
    qint64 counter = 0;

    while (const auto tag = reader.readTag()) {
        const auto [field, wireType] = *tag;
        // A text field with another wire type falls through to the switch, whose default branch
        // skips it.
        if (field >= 1 && field <= 3 && wireType == 2) {
            if (field == 1) {
                ProtoReader::Varint length;
                const auto bytes = reader.readLengthDelimited(&length);
                secret = bytes.value_or(QByteArray());
                // When the length itself fails with end, reading stops. After any other failure
                // the secret is left empty and the loop goes on, so a later field 1 can still
                // supply it.
                if (length.failure == ProtoReader::VarintFailure::end)
                    break;
            } else if (field == 2) {
                name = readText(reader);
            } else {
                issuer = readText(reader);
            }
            continue;
        }
        switch (field) {
        case 4:
            algorithm = algorithmFromCode(reader.readVarintOr(0));
            break;
        case 5:
            // The field holds a code, not a count: 2 stands for eight digits and anything else
            // gives six.
            digits = reader.readVarintOr(0) == 2 ? 8 : 6;
            break;
        case 6:
            type = typeFromCode(reader.readVarintOr(2));
            break;
        case 7:
            counter = reader.readVarintOr(0);
            break;
        default:
            reader.skip(wireType);
            break;
        }
    }

    if (secret.isEmpty())
        throw ImportError(ImportError::missingSecret);

    QString label = name;
    // Only an entry without an issuer has its name split, at the first colon: "Acme:bob" gives
    // issuer "Acme" and label "bob". With an issuer present the name stays whole as the label.
    if (issuer.isEmpty()) {
        if (const qsizetype colon = name.indexOf(u':'); colon >= 0) {
            issuer = name.left(colon);
            label = name.mid(colon + 1);
        }
    }
    if (label.isEmpty())
        label = issuer;
    // The payload carries the secret as raw bytes, while accounts hold Base32 text that
    // TOTP::generate decodes again. No period is read from an entry, so it is set to 30.
    return newAccount(issuer, label, Base32::encode(secret), algorithm, digits, 30, type, counter);
}

// A decimal integer with at most one leading sign and no blanks; none if it does not fit.
std::optional<qint64> decimalInteger(const QString& text)
{
    // toLongLong alone would accept blanks around the number; the pattern refuses them, and empty
    // text as well.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// An absent item, one without "=" and one with an empty value all come back as empty text, so
// callers treat the three alike.
QString itemValue(const LinkUri& uri, const QString& name)
{
    const auto* item = uri.firstItem(name);
    return item && item->value ? *item->value : QString();
}

}  // namespace

bool isMigration(const QString& text)
{
    return Text::trimWhitespaceAndNewlines(text).startsWith(migrationPrefix);
}

bool isOtpAuth(const QString& text)
{
    return Text::trimWhitespaceAndNewlines(text).startsWith(otpAuthPrefix);
}

// Looser than the two tests above: it does not trim, and it accepts any text that begins with the
// scheme's letters, so a true result does not mean that parse will succeed.
bool isLink(const QString& text)
{
    return text.startsWith(scheme);
}

MigrationResult parse(const QString& text)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    if (trimmed.startsWith(migrationPrefix))
        return parseMigration(trimmed);
    // The two prefixes cannot both match, because the migration form has "-" where this one has
    // ":".
    if (trimmed.startsWith(otpAuthPrefix))
        return MigrationResult{{parseOtpAuth(trimmed)}, std::nullopt};
    throw ImportError(ImportError::unsupported);
}

MigrationResult parseMigration(const QString& text)
{
    const auto uri = LinkUri::parse(text);
    const auto* data = uri ? uri->firstItem(QStringLiteral("data")) : nullptr;
    if (!data || !data->value)
        throw ImportError(ImportError::decodeFailed);
    // Base64 uses "+", which LinkUri leaves as it is in a query; read as a space it would spoil
    // the payload.
    const auto bytes = Base64::decode(*data->value, Base64::Padding::required);
    if (!bytes)
        throw ImportError(ImportError::decodeFailed);

    ProtoReader reader(*bytes);
    MigrationResult result;
    qint64 batchSize = 1;
    qint64 batchIndex = 0;
    qint64 batchId = 0;
    while (const auto tag = reader.readTag()) {
        const auto [field, wireType] = *tag;
        if (field == 1 && wireType == 2) {
            // A cut-short entry leaves its bytes to be read as fields of this message.
            if (const auto entry = reader.readLengthDelimited()) {
                try {
                    result.accounts.append(parseOtpParameters(*entry));
                } catch (const ImportError&) {
                    // an entry without a secret is dropped
                }
            }
            continue;
        }
        switch (field) {
        case 2:
            reader.readVarint();  // the export's format version
            break;
        case 3:
            batchSize = reader.readVarintOr(1);
            break;
        case 4:
            batchIndex = reader.readVarintOr(0);
            break;
        case 5:
            batchId = reader.readVarintOr(0);
            break;
        default:
            reader.skip(wireType);
            break;
        }
    }
    // An export that fits in one part has no batch. From two parts on, the size, index and id are
    // handed back with the accounts.
    if (batchSize >= 2)
        result.batch = BatchInfo{batchSize, batchIndex, batchId};
    // The account list may be empty here: a payload that decodes but has no usable entry is not an
    // error.
    return result;
}

Account parseOtpAuth(const QString& text)
{
    const auto uri = LinkUri::parse(text);
    if (!uri)
        throw ImportError(ImportError::unsupported);

    // The comparison is exact, so a missing host, an unknown one or "HOTP" in capitals starts out
    // as time-based.
    OtpType type = uri->host == QStringLiteral("hotp") ? OtpType::hotp : OtpType::totp;
    // Steam's own links, and time-based links that name Steam as the code's encoder.
    if (uri->host == QStringLiteral("steam")
        || (type == OtpType::totp && itemValue(*uri, QStringLiteral("encoder")) == QStringLiteral("steam")))
        type = OtpType::steam;

    const QString secret = itemValue(*uri, QStringLiteral("secret"));
    if (secret.isEmpty())
        throw ImportError(ImportError::missingSecret);
    // Decoded only as a check; the account keeps the text form.
    if (!Base32::decode(secret))
        throw ImportError(ImportError::badBase32);

    const QString issuerParameter = itemValue(*uri, QStringLiteral("issuer"));

    QString path = uri->path;
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    // LinkUri has decoded the path once already. This second pass serves labels that were encoded
    // twice: "%2540" arrives as "%40" and becomes "@". A path that does not decode again, such as
    // "50%", is kept as it is.
    path = percentDecoded(path).value_or(path);

    QString issuer;
    QString label;
    if (!issuerParameter.isEmpty()) {
        issuer = issuerParameter;
        const QString prefix = issuerParameter + QLatin1Char(':');
        // The prefix goes only when it matches the issuer: with issuer "Acme", "Acme:bob" becomes
        // "bob" but "Other:bob" stays whole. The cut is counted in characters because canonically
        // equal texts can differ in their number of code units.
        label = Text::hasPrefix(path, prefix) ? Text::dropCharacters(path, Text::characterCount(prefix)) : path;
    } else if (const qsizetype colon = path.indexOf(u':'); colon >= 0) {
        issuer = path.left(colon);
        label = path.mid(colon + 1);
    } else {
        label = path;
    }
    if (label.isEmpty())
        label = issuer;

    const auto* algorithmItem = uri->firstItem(QStringLiteral("algorithm"));
    // Upper-casing lets "sha256" match. A name not listed below leaves SHA-1 in place.
    const QString algorithmName = Text::upper(algorithmItem && algorithmItem->value ? *algorithmItem->value
                                                                                   : QStringLiteral("SHA1"));
    OtpAlgorithm algorithm = OtpAlgorithm::sha1;
    if (algorithmName == QStringLiteral("SHA256"))
        algorithm = OtpAlgorithm::sha256;
    else if (algorithmName == QStringLiteral("SHA512"))
        algorithm = OtpAlgorithm::sha512;
    else if (algorithmName == QStringLiteral("MD5"))
        algorithm = OtpAlgorithm::md5;

    // Text that is not a number falls back to the default, but a number is stored without a range
    // check: digits=12 gives an account for which TOTP::generate returns an unsupported result.
    const qint64 digits = decimalInteger(itemValue(*uri, QStringLiteral("digits"))).value_or(6);
    const qint64 period = decimalInteger(itemValue(*uri, QStringLiteral("period"))).value_or(30);
    // A counter link resumes where the server stands; starting at 0 would offer used codes.
    const qint64 counter = type == OtpType::hotp
        ? std::max<qint64>(0, decimalInteger(itemValue(*uri, QStringLiteral("counter"))).value_or(0))
        : 0;

    if (type == OtpType::steam) {
        if (issuer.isEmpty())
            issuer = steamIssuer;
        // The earlier fallback ran while the issuer could still be empty, so it is repeated after
        // the issuer is filled in. A bare Steam link ends up with "Steam" as both issuer and
        // label.
        if (label.isEmpty())
            label = issuer;
        return newAccount(issuer, label, secret, Steam::algorithm, Steam::digits, Steam::period, type, 0);
    }
    return newAccount(issuer, label, secret, algorithm, digits, period, type, counter);
}

Account manual(const QString& issuer, const QString& label, const QString& secret, qint64 digits, qint64 period)
{
    return manual(issuer, label, secret, digits, period, OtpType::totp);
}

Account manual(const QString& issuer, const QString& label, const QString& secret, qint64 digits, qint64 period,
               OtpType type)
{
    // Spaces go before the empty test, so a secret of nothing but spaces counts as missing, not as
    // bad Base32.
    const QString cleaned = Text::upper(QString(secret).remove(QLatin1Char(' ')));
    if (cleaned.isEmpty())
        throw ImportError(ImportError::missingSecret);
    if (!Base32::decode(cleaned))
        throw ImportError(ImportError::badBase32);

    const QString trimmedIssuer = Text::trimSpacesAndTabs(issuer);
    QString trimmedLabel = Text::trimSpacesAndTabs(label);
    if (trimmedLabel.isEmpty())
        trimmedLabel = trimmedIssuer;
    if (type == OtpType::steam)
        return newAccount(trimmedIssuer, trimmedLabel, cleaned, Steam::algorithm, Steam::digits, Steam::period, type, 0);
    // A counter account ignores the period argument and starts at counter 0.
    if (type == OtpType::hotp)
        return newAccount(trimmedIssuer, trimmedLabel, cleaned, OtpAlgorithm::sha1, digits, 30, type, 0);
    // Any remaining type, unspecified included, is stored as time-based.
    return newAccount(trimmedIssuer, trimmedLabel, cleaned, OtpAlgorithm::sha1, digits, period, OtpType::totp, 0);
}

}  // namespace KeldrinCore::OtpImport
