/*
 * Gives accounts and their enums their behaviour: conversion of times and raw numbers, names for
 * display and search, the JSON form, and comparison. toJson and fromJson share one set of keys,
 * and fromJson draws its fields through the required helpers, which throw a DecodingError at the
 * first problem, so no half-read account is returned. Equality and hashing both treat canonically
 * equivalent Unicode text as the same and have to be changed together.
 */
#include "Models.h"

#include "JsonInteger.h"
#include "Text.h"
#include "Uuid.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>

namespace KeldrinCore {

Date Date::now()
{
    return fromUnixTime(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

Date Date::fromUnixTime(double secondsSince1970)
{
    // A Date counts from the reference date, so the distance between the two epochs is taken off
    // here and added back in unixTime().
    return Date{secondsSince1970 - unixTimeOfReferenceDate};
}

double Date::unixTime() const
{
    return timeIntervalSinceReferenceDate + unixTimeOfReferenceDate;
}

std::optional<OtpAlgorithm> otpAlgorithmFromRaw(qint64 raw)
{
    // Checked before the cast because stored data can hold any number, and a value outside the
    // enum would match no case in the switches below. The bound has to follow the enum when a
    // value is added.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<OtpAlgorithm>(raw);
}

std::optional<OtpType> otpTypeFromRaw(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<OtpType>(raw);
}

// Names the algorithm as the account states it: MD5 stays "MD5" here, although effective()
// replaces it with SHA-1.
QString displayName(OtpAlgorithm algorithm)
{
    switch (algorithm) {
    case OtpAlgorithm::sha256:
        return QStringLiteral("SHA256");
    case OtpAlgorithm::sha512:
        return QStringLiteral("SHA512");
    case OtpAlgorithm::md5:
        return QStringLiteral("MD5");
    case OtpAlgorithm::unspecified:
    case OtpAlgorithm::sha1:
        break;
    }
    return QStringLiteral("SHA1");
}

OtpAlgorithm effective(OtpAlgorithm algorithm)
{
    // Written without a default, so that a compiler that warns of unhandled enum values points
    // here when one is added.
    switch (algorithm) {
    case OtpAlgorithm::sha256:
    case OtpAlgorithm::sha512:
        return algorithm;
    case OtpAlgorithm::unspecified:
    case OtpAlgorithm::sha1:
    case OtpAlgorithm::md5:
        break;
    }
    return OtpAlgorithm::sha1;
}

std::optional<OtpAlgorithm> Computed::algorithmNamed(const QString& name)
{
    // Case and hyphens do not matter: "sha-256" becomes "SHA256". An empty name means SHA-1, while
    // a name that is not listed, "MD5" among them, gives none instead of a silent fallback.
    const QString key = name.toUpper().remove(u'-');
    if (key.isEmpty() || key == QStringLiteral("SHA1"))
        return OtpAlgorithm::sha1;
    if (key == QStringLiteral("SHA256"))
        return OtpAlgorithm::sha256;
    if (key == QStringLiteral("SHA512"))
        return OtpAlgorithm::sha512;
    return std::nullopt;
}

// The reason is also kept as a std::string because what() returns a bare pointer, which must stay
// valid as long as the exception does; a string converted inside what() would be gone on return.
DecodingError::DecodingError(QString reason)
    : m_reason(std::move(reason)), m_what(m_reason.toStdString())
{
}

const char* DecodingError::what() const noexcept { return m_what.c_str(); }

// The secret is normalised here: "abcd efgh" is kept as "ABCDEFGH". fromJson sets the fields one
// by one and so keeps a stored secret as it was written.
Account::Account(QUuid id, QString issuer, QString label, QString secret, OtpAlgorithm algorithm,
                 qint64 digits, qint64 period, OtpType type, qint64 counter, Date createdAt)
    : id(id), issuer(std::move(issuer)), label(std::move(label)),
      secret(Text::upper(secret).remove(QLatin1Char(' '))), algorithm(algorithm), digits(digits),
      period(period), type(type), counter(counter), createdAt(createdAt)
{
}

QString Account::displayName() const
{
    if (issuer.isEmpty())
        return label.isEmpty() ? QStringLiteral("未命名") : label;

    // Labels often repeat the issuer in front. With issuer "Bank" and label "bank: ann" the prefix
    // is "bank:", five characters are dropped, the rest is trimmed to "ann", and the result is
    // "Bank · ann". Only the comparison is in lower case; the cut is made in the label itself, so
    // the name keeps its case.
    const QString prefix = Text::lower(issuer) + QLatin1Char(':');
    QString name = label;
    if (Text::hasPrefix(Text::lower(label), prefix))
        name = Text::trimSpacesAndTabs(Text::dropCharacters(label, Text::characterCount(prefix)));
    // A name that is empty or merely equals the issuer adds nothing, so the issuer then stands
    // alone.
    if (!name.isEmpty() && !Text::canonicallyEqual(name, issuer))
        return issuer + QStringLiteral(" · ") + name;
    return issuer;
}

QString Account::searchText() const
{
    // Holds the stored label as well as the displayed name, so a search finds either form. The
    // text is all lower case, and a query has to be lowered too before it is compared.
    return Text::lower(issuer + QLatin1Char(' ') + label + QLatin1Char(' ') + displayName());
}

namespace {

// These names are part of the stored form: after renaming one, accounts written earlier fail to
// load with a missing key.
const QString kId = QStringLiteral("id");
const QString kIssuer = QStringLiteral("issuer");
const QString kLabel = QStringLiteral("label");
const QString kSecret = QStringLiteral("secret");
const QString kAlgorithm = QStringLiteral("algorithm");
const QString kDigits = QStringLiteral("digits");
const QString kPeriod = QStringLiteral("period");
const QString kType = QStringLiteral("type");
const QString kCounter = QStringLiteral("counter");
const QString kCreatedAt = QStringLiteral("createdAt");

QJsonValue required(const QJsonObject& object, const QString& key)
{
    // Only absence is caught here. A key that is present but null passes and is then refused by
    // the caller's check of the type.
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw DecodingError(QStringLiteral("missing key \"%1\"").arg(key));
    return *it;
}

QString requiredString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = required(object, key);
    if (!value.isString())
        throw DecodingError(QStringLiteral("\"%1\" is not a string").arg(key));
    return value.toString();
}

// A JSON number that is exactly a signed 64-bit integer; 1.0 counts, 1.5 and 2^63 do not.
qint64 requiredInteger(const QJsonObject& object, const QString& key)
{
    if (const auto value = jsonInteger(required(object, key)))
        return *value;
    throw DecodingError(QStringLiteral("\"%1\" is not a 64-bit integer").arg(key));
}

QUuid requiredUuid(const QJsonObject& object, const QString& key)
{
    if (const auto id = canonicalUuid(requiredString(object, key)))
        return *id;
    throw DecodingError(QStringLiteral("\"%1\" is not a UUID").arg(key));
}

}  // namespace

QJsonObject Account::toJson() const
{
    // The enums go out as their raw numbers, so renumbering them would change the meaning of
    // stored accounts. The creation time is in seconds from the reference date, not Unix time.
    return QJsonObject{
        {kId, id.toString(QUuid::WithoutBraces).toUpper()},
        {kIssuer, issuer},
        {kLabel, label},
        {kSecret, secret},
        {kAlgorithm, qint64(algorithm)},
        {kDigits, digits},
        {kPeriod, period},
        {kType, qint64(type)},
        {kCounter, counter},
        {kCreatedAt, createdAt.timeIntervalSinceReferenceDate},
    };
}

// The reverse of toJson. Each of its keys must be present with the right type, as there are no
// defaults, while keys it does not know are ignored.
Account Account::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        throw DecodingError(QStringLiteral("account is not an object"));
    const QJsonObject object = value.toObject();

    Account account;
    account.id = requiredUuid(object, kId);
    account.issuer = requiredString(object, kIssuer);
    account.label = requiredString(object, kLabel);
    account.secret = requiredString(object, kSecret);
    const auto algorithm = otpAlgorithmFromRaw(requiredInteger(object, kAlgorithm));
    if (!algorithm)
        throw DecodingError(QStringLiteral("unknown algorithm"));
    account.algorithm = *algorithm;
    account.digits = requiredInteger(object, kDigits);
    account.period = requiredInteger(object, kPeriod);
    const auto type = otpTypeFromRaw(requiredInteger(object, kType));
    if (!type)
        throw DecodingError(QStringLiteral("unknown type"));
    account.type = *type;
    account.counter = requiredInteger(object, kCounter);
    const QJsonValue createdAt = required(object, kCreatedAt);
    if (!createdAt.isDouble())
        throw DecodingError(QStringLiteral("\"createdAt\" is not a number"));
    account.createdAt = Date{createdAt.toDouble()};
    return account;
}

bool Account::operator==(const Account& other) const
{
    // Canonical equality makes "é" as one code point equal to "e" followed by a combining accent,
    // so the same name typed on different systems does not count as a change.
    return id == other.id && Text::canonicallyEqual(issuer, other.issuer)
        && Text::canonicallyEqual(label, other.label) && Text::canonicallyEqual(secret, other.secret)
        && algorithm == other.algorithm && digits == other.digits && period == other.period
        && type == other.type && counter == other.counter && createdAt == other.createdAt;
}

size_t qHash(const Account& account, size_t seed)
{
    // Hash the composed forms so that canonically equal accounts hash alike.
    const auto nfc = [](const QString& text) { return text.normalized(QString::NormalizationForm_C); };
    // Covers the same ten fields as operator==. A field hashed here but not compared there could
    // give equal accounts different hashes, and a QHash or QSet would then miss them.
    return qHashMulti(seed, account.id, nfc(account.issuer), nfc(account.label), nfc(account.secret),
                      int(account.algorithm), account.digits, account.period, int(account.type),
                      account.counter, account.createdAt.timeIntervalSinceReferenceDate);
}

}  // namespace KeldrinCore
