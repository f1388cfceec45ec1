/*
 * Computes one-time codes from an account and a time. generate decodes the Base32 secret, picks
 * the moving number (the stored counter for HOTP, otherwise the time divided by the step) and
 * passes it through HMAC and truncation to decimal digits or Steam's alphabet. The functions work
 * on their arguments and a few constants, with no state kept between calls. Once decoded, the key
 * is overwritten on each return path of generate.
 */
#include "TOTP.h"

#include "Base32.h"
#include "Text.h"
#include "Wipe.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <string.h>
#include <limits>

namespace KeldrinCore {

const QString placeholderCode = QStringLiteral("------");
const QString unsupportedCode = QStringLiteral("\u2013 \u2013 \u2013");

namespace {

// Ten to the ninth still fits the 32-bit divisor in hotp; ten to the tenth would not.
constexpr qint64 maxDigits = 9;

QByteArray hmac(const QByteArray& key, const QByteArray& message, OtpAlgorithm algorithm)
{
    QCryptographicHash::Algorithm hash = QCryptographicHash::Sha1;
    switch (effective(algorithm)) {
    case OtpAlgorithm::sha256:
        hash = QCryptographicHash::Sha256;
        break;
    case OtpAlgorithm::sha512:
        hash = QCryptographicHash::Sha512;
        break;
    default:
        break;
    }
    // Padded here to the hash's block size, as HMAC does anyway: Qt would otherwise pad a copy of
    // its own that it frees without wiping.
    const qsizetype blockSize = hash == QCryptographicHash::Sha512 ? 128 : 64;
    // A key longer than the block gets no padding; max keeps the buffer large enough for the copy
    // below.
    QByteArray padded(std::max(blockSize, key.size()), '\0');
    memcpy(padded.data(), key.constData(), size_t(key.size()));
    const QByteArray mac = QMessageAuthenticationCode::hash(message, padded, hash);
    wipe(padded);
    return mac;
}

OTPCode unsupportedResult(const Account& account)
{
    return OTPCode{placeholderCode, 0, account.period, true, false};
}

// Whole seconds since 1970, cut toward zero; saturates instead of overflowing for absurd dates.
qint64 unixSeconds(Date at)
{
    const double seconds = std::trunc(at.unixTime());
    if (std::isnan(seconds))
        return 0;
    // As a double this limit is 2^63, one past the largest qint64, so >= catches the first value
    // the cast could not hold.
    if (seconds >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(seconds);
}

qint64 stepOf(const Account& account)
{
    if (account.type == OtpType::steam)
        return Steam::period;
    // A stored period of 0 or less becomes 1, which keeps the divisions by the step from dividing
    // by zero.
    return account.period >= 2 ? account.period : 1;
}

// The 31-bit value of RFC 4226's dynamic truncation.
quint32 truncated(const QByteArray& mac)
{
    // The offset is at most 15, so the four bytes read stay within even the 20 bytes of a SHA-1
    // result.
    const int offset = quint8(mac.back()) & 0x0F;
    return qFromBigEndian<quint32>(mac.constData() + offset) & 0x7FFFFFFF;
}

QByteArray counterMessage(qint64 counter)
{
    QByteArray message(8, Qt::Uninitialized);
    qToBigEndian(quint64(counter), message.data());
    return message;
}

// Five characters, least significant first, from an alphabet without look-alikes.
QString steamCode(const QByteArray& key, qint64 counter)
{
    static constexpr char alphabet[] = "23456789BCDFGHJKMNPQRTVWXY";
    constexpr quint32 size = sizeof(alphabet) - 1;
    quint32 value = truncated(hmac(key, counterMessage(counter), Steam::algorithm));
    QString code;
    code.reserve(int(Steam::digits));
    for (qint64 i = 0; i < Steam::digits; ++i) {
        // A value of 27 gives index 1, then 1 again, then zeros: "33222".
        code.append(QLatin1Char(alphabet[value % size]));
        value /= size;
    }
    return code;
}

}  // namespace

namespace TOTP {

qint64 timeStep(const Account& account, Date at) { return unixSeconds(at) / stepOf(account); }

QString hotp(const QByteArray& key, qint64 counter, qint64 digits, OtpAlgorithm algorithm)
{
    if (digits < 0 || digits > maxDigits)
        return placeholderCode;

    const quint32 value = truncated(hmac(key, counterMessage(counter), algorithm));
    quint32 divisor = 1;
    for (qint64 i = 0; i < digits; ++i)
        divisor *= 10;
    // A value of 5000042 with six digits leaves 42, padded to "000042".
    return QString::number(value % divisor).rightJustified(int(digits), QLatin1Char('0'));
}

OTPCode generate(const Account& account, Date at)
{
    auto key = Base32::decode(account.secret);
    const bool steam = account.type == OtpType::steam;
    // A Steam account's stored digits are not checked because steamCode does not read them.
    if (!key || (!steam && (account.digits < 0 || account.digits > maxDigits))) {
        if (key)
            wipe(*key);
        return unsupportedResult(account);
    }

    if (account.type == OtpType::hotp) {
        OTPCode code{hotp(*key, account.counter, account.digits, account.algorithm), 0, 0, false, true};
        wipe(*key);  // right after the HMAC
        return code;
    }

    const qint64 step = stepOf(account);
    const qint64 seconds = unixSeconds(at);
    const qint64 counter = timeStep(account, at);
    // With a 30 s step, second 59 leaves 1 and second 60 starts again at 30.
    qint64 remaining = 0;
    // Only reachable before 1970 with a step near the 64-bit limit.
    if (__builtin_sub_overflow(step, seconds % step, &remaining))
        remaining = std::numeric_limits<qint64>::max();
    QString text = steam ? steamCode(*key, counter) : hotp(*key, counter, account.digits, account.algorithm);
    OTPCode code{std::move(text), remaining, step, false, false};
    wipe(*key);  // right after the HMAC
    return code;
}

}  // namespace TOTP

QString formatCode(const QString& code)
{
    // The placeholder is six characters long, so the length test below would let it be split.
    if (code == placeholderCode)
        return code;
    const qsizetype length = Text::characterCount(code);
    if (length < 6)
        return code;
    // An odd length puts the extra character in the second half: "1234567" becomes "123 4567".
    const auto [head, tail] = Text::splitAfterCharacters(code, length / 2);
    return head + QLatin1Char(' ') + tail;
}

}  // namespace KeldrinCore
