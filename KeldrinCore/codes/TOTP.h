#pragma once

#include <KeldrinCore/Models.h>

#include <QByteArray>
#include <QString>

namespace KeldrinCore {

struct OTPCode {
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code CONSTANT)
    Q_PROPERTY(qint64 remaining MEMBER remaining CONSTANT)
    Q_PROPERTY(qint64 period MEMBER period CONSTANT)
    Q_PROPERTY(bool unsupported MEMBER unsupported CONSTANT)
    Q_PROPERTY(bool isCounterBased MEMBER isCounterBased CONSTANT)

public:
    QString code;
    qint64 remaining = 0;
    qint64 period = 0;
    bool unsupported = false;
    bool isCounterBased = false;

    bool operator==(const OTPCode&) const = default;
};

// The code of an unsupported result; views show `unsupportedCode` in its place.
extern const QString placeholderCode;  // "------"
extern const QString unsupportedCode;  // "– – –"

namespace TOTP {

// Pure: the time is an argument. An undecodable secret, or a digit count outside 0–9,
// gives an unsupported result rather than an error. A Steam account's code is its five
// characters on a 30 s step, whatever its stored digits, period and algorithm say.
OTPCode generate(const Account& account, Date at);

// Which time step a time-based account's code at `at` belongs to: its code changes exactly when
// this does.
qint64 timeStep(const Account& account, Date at);

// RFC 4226 with the digit count as a parameter (0–9). Any other count has no code and
// returns the placeholder.
QString hotp(const QByteArray& key, qint64 counter, qint64 digits, OtpAlgorithm algorithm);

}  // namespace TOTP

// Splits a code into two halves for reading ("123 456"); short codes and the placeholder stay whole.
QString formatCode(const QString& code);

}  // namespace KeldrinCore

Q_DECLARE_METATYPE(KeldrinCore::OTPCode)
