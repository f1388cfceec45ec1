#pragma once

#include <KeldrinCore/Backup.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace KeldrinCore {

// Kinds of code other apps compute and Keldrin does not (see Computed in Models.h), as the
// sheet names them.
namespace ForeignKinds {
inline constexpr QLatin1String motp("mOTP");
inline constexpr QLatin1String yandex("Yandex");
}  // namespace ForeignKinds

// One entry as a backup file states it, before it becomes an account.
struct BackupEntry {
    QString issuer;
    QString name;
    QString secret;                   // Base32 text as stored
    QString algorithm;                // the file's name for it; empty: SHA1
    std::optional<qint64> digits;     // none: 6
    std::optional<qint64> period;     // none: 30
    OtpType type = OtpType::totp;
    qint64 counter = 0;
    // The file's name for a kind of code Keldrin cannot compute ("mOTP", "Yandex"); empty otherwise.
    QString foreignKind;
    // Issuer and name as they stand, not split by the rules of a link's path: Keldrin's own files.
    bool exactNames = false;

    // The secret as text (absent or null count as empty) and the code's parameters from the keys
    // "algorithm", "digits" and "period" of `fields`. False when the secret is no text.
    bool readParameters(const QJsonValue& secret, const QJsonObject& fields);

    // The kind as files name it in words ("TOTP", "HOTP", "STEAM", "MOTP", any case; none is
    // TOTP), with the counter a counter entry carries. False for a kind no reader knows.
    // A Steam entry takes Steam's own digits, period and hash, whatever the file states.
    bool setKindNamed(const QString& kind, const QJsonValue& counter);
};

// Gathers a file's accounts, normalised exactly as if each came from a link, and names every
// entry that cannot be kept with the reason.
class BackupCollector {
public:
    explicit BackupCollector(BackupFormat format) { m_contents.format = format; }

    void add(const BackupEntry& entry);
    // One otpauth link; issuer and name stand in where the link has none.
    void addLink(const QString& link, const QString& issuer = {}, const QString& name = {});
    // An entry named by the file's issuer and name, which are shown by the rules of a link's path.
    void skip(const QString& issuer, const QString& name, SkippedEntry::Reason reason, const QString& detail = {});
    // A line of a text file that names nothing.
    void skipLine(qsizetype line, SkippedEntry::Reason reason);
    // An entry whose fields cannot be read at all.
    void skipUnreadable(const QString& issuer, const QString& name);
    // An entry of a kind no reader knows.
    void skipUnknownKind(const QString& issuer, const QString& name);

    // The contents, with the skipped entries also in words.
    BackupContents take();

private:
    void skipNamed(SkippedEntry entry);

    BackupContents m_contents;
};

// Field readers for JSON entries that forgive what the peers write loosely.
namespace BackupJson {
// A string, or a number written as one; none for anything else.
std::optional<QString> text(const QJsonValue& value);
// An integer as a number or as decimal text; none for anything else.
std::optional<qint64> integer(const QJsonValue& value);
}  // namespace BackupJson

}  // namespace KeldrinCore
