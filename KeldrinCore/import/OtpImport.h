#pragma once

#include <KeldrinCore/ImportError.h>
#include <KeldrinCore/Models.h>

#include <QList>
#include <QString>

#include <optional>

namespace KeldrinCore {

// Where one code of a multi-code export stands in its batch.
struct BatchInfo {
    qint64 size = 0;
    qint64 index = 0;
    qint64 id = 0;
    qint64 displayIndex() const { return index + 1; }
    bool operator==(const BatchInfo&) const = default;
};

struct MigrationResult {
    QList<Account> accounts;
    std::optional<BatchInfo> batch;  // only when the export spans two or more codes
};

// Turns imported text (a pasted link, a scanned QR text, the manual form) into accounts.
namespace OtpImport {

MigrationResult parse(const QString& text);  // throws ImportError
bool isMigration(const QString& text);
bool isOtpAuth(const QString& text);
// A text worth handing to parse() as it comes off a QR code: it begins with "otpauth", exactly.
bool isLink(const QString& text);
// Once the payload bytes are decoded this never fails: damage keeps what was read before it.
MigrationResult parseMigration(const QString& text);  // throws ImportError
Account parseOtpAuth(const QString& text);            // throws ImportError
Account manual(const QString& issuer, const QString& label, const QString& secret, qint64 digits,
               qint64 period);  // throws ImportError
// The same for a chosen kind: a counter account starts at 0; Steam's digits and period are its own.
Account manual(const QString& issuer, const QString& label, const QString& secret, qint64 digits,
               qint64 period, OtpType type);  // throws ImportError

}  // namespace OtpImport

}  // namespace KeldrinCore
