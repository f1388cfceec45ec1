#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <compare>
#include <exception>
#include <optional>
#include <string>

namespace KeldrinCore {

// A point in time: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    double timeIntervalSinceReferenceDate = 0;

    static Date now();
    static Date fromUnixTime(double secondsSince1970);
    double unixTime() const;
    auto operator<=>(const Date&) const = default;
};

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
inline constexpr double unixTimeOfReferenceDate = 978307200.0;

enum class OtpAlgorithm : int { unspecified = 0, sha1 = 1, sha256 = 2, sha512 = 3, md5 = 4 };
// Steam codes run on the time step like TOTP but are five letters of their own alphabet.
enum class OtpType : int { unspecified = 0, hotp = 1, totp = 2, steam = 3 };

std::optional<OtpAlgorithm> otpAlgorithmFromRaw(qint64 raw);
std::optional<OtpType> otpTypeFromRaw(qint64 raw);
QString displayName(OtpAlgorithm algorithm);
// The hash codes are really computed with: MD5 and unspecified fall back to SHA-1.
OtpAlgorithm effective(OtpAlgorithm algorithm);

// What Keldrin computes: counter (HOTP) and time (TOTP) codes, HMAC over SHA-1, SHA-256 or
// SHA-512, and Steam's codes (HMAC-SHA1, 30 s). mOTP and Yandex codes follow rules of their own
// and are not computed.
//
// MD5 is taken by where it comes from. A link follows the link rules wherever it comes in: its
// MD5 is kept as written and computed with SHA-1, like an algorithm left unspecified, so the
// same link gives the same account from the link field, a QR code or a transfer code. A backup
// entry states what its own app computed with: that app made MD5 codes with MD5, SHA-1 would
// show wrong ones, so such an entry is refused with its reason.
namespace Computed {
// The algorithm a file names ("SHA1", "sha-256"; empty means SHA-1) when codes are computed with
// it; none otherwise ("MD5", "SHA224").
std::optional<OtpAlgorithm> algorithmNamed(const QString& name);
}  // namespace Computed

// Steam's fixed parameters: every Steam account has them, whatever its source said.
namespace Steam {
inline constexpr qint64 digits = 5;
inline constexpr qint64 period = 30;
inline constexpr OtpAlgorithm algorithm = OtpAlgorithm::sha1;
}  // namespace Steam

// Raised when a stored account object is not exactly the ten-key form.
class DecodingError : public std::exception {
public:
    explicit DecodingError(QString reason);
    const char* what() const noexcept override;
    QString reason() const { return m_reason; }

private:
    QString m_reason;
    std::string m_what;
};

struct Account {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QString issuer MEMBER issuer CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(qint64 digits MEMBER digits CONSTANT)
    Q_PROPERTY(qint64 period MEMBER period CONSTANT)
    Q_PROPERTY(qint64 counter MEMBER counter CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString algorithmName READ algorithmName CONSTANT)
    Q_PROPERTY(bool counterBased READ isCounterBased CONSTANT)
    Q_PROPERTY(bool steam READ isSteam CONSTANT)

public:
    QUuid id;
    QString issuer;
    QString label;
    QString secret;
    OtpAlgorithm algorithm = OtpAlgorithm::sha1;
    qint64 digits = 6;
    qint64 period = 30;
    OtpType type = OtpType::totp;
    qint64 counter = 0;
    Date createdAt;

    Account() = default;
    // Stores every argument as given, except the secret: upper-cased, spaces (U+0020) removed.
    Account(QUuid id, QString issuer, QString label, QString secret, OtpAlgorithm algorithm,
            qint64 digits, qint64 period, OtpType type, qint64 counter, Date createdAt);

    QString displayName() const;
    QString searchText() const;
    QString algorithmName() const { return KeldrinCore::displayName(algorithm); }
    bool isCounterBased() const { return type == OtpType::hotp; }
    bool isSteam() const { return type == OtpType::steam; }

    QJsonObject toJson() const;
    // Strict: all ten keys with their exact types and ranges; no normalisation.
    static Account fromJson(const QJsonValue& value);

    bool operator==(const Account& other) const;
};

size_t qHash(const Account& account, size_t seed = 0);

}  // namespace KeldrinCore

Q_DECLARE_METATYPE(KeldrinCore::Account)
