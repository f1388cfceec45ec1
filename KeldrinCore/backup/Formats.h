#pragma once

#include <KeldrinCore/Backup.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// The formats, one file each. Each file defines its format's descriptor: everything the rest of
// Keldrin knows of it. A new format is a new file, its value in BackupFormat and its place in
// all() (Backup.cpp).
namespace KeldrinCore::BackupFormats {

// A file as detection found it: its bytes and, as far as they go, its text and its JSON.
struct File {
    QByteArray data;
    std::optional<QString> text;  // UTF-8 without NUL bytes
    QJsonDocument json;           // null unless the text is a JSON object or array
    bool brokenJson = false;      // text that opens as JSON does ("{", "[") but does not parse
};

// What a format's mark finds in a file.
enum class Match {
    no,
    intact,
    damaged,  // JSON cut short or mangled that still shows whose it is
};

struct Descriptor {
    BackupFormatInfo info;
    // Whether a file is this format's.
    Match (*marks)(const File& file);
    // Whether an intact file of this format is sealed with a password.
    bool (*encrypted)(const File& file);
    // Every entry, kept or skipped; a wrong or missing password, or damage, as an ImportError
    // (passwordRequired, wrongPassword, wrongPasswordOrDamaged, decodeFailed).
    BackupContents (*read)(const File& file, const QString& password);
};

const Descriptor& aegisFormat();
const Descriptor& twoFasFormat();
const Descriptor& andOtpFormat();
const Descriptor& freeOtpPlusFormat();
const Descriptor& bitwardenFormat();
const Descriptor& enteAuthFormat();
const Descriptor& protonFormat();
const Descriptor& authenticatorProFormat();
const Descriptor& linkListFormat();

// Every format, in the order detection asks them (Backup.cpp).
const QList<const Descriptor*>& all();
const Descriptor& descriptor(BackupFormat format);

// Shared by the marks.
// An intact JSON object that `matches`, or broken JSON text that opens with "{" and names every
// key of `damagedKeys` near its start (none: a damaged file is not told).
Match objectMatch(const File& file, bool (*matches)(const QJsonObject&),
                  std::initializer_list<const char*> damagedKeys);
// Broken JSON text that opens with `opening` and names every key of `keys` near its start.
bool brokenJsonNames(const File& file, char opening, std::initializer_list<const char*> keys);

// Shared by the readers.
// Steam's own form of a secret, as password managers store it: "steam://" and the Base32 text.
inline constexpr QLatin1String steamScheme("steam://");
// Strict hex: none for odd lengths or other characters.
std::optional<QByteArray> hex(const QString& text);
// Base64 as backup files write it: the standard alphabet, "=" at the end optional.
std::optional<QByteArray> base64(const QString& text);
// Decrypted or plain bytes as JSON; decodeFailed when they are not.
QJsonObject jsonObject(const QByteArray& bytes);
QJsonArray jsonArray(const QByteArray& bytes);
// UTF-8 text; decodeFailed when it is not.
QString utf8Text(const QByteArray& bytes);

// Text of otpauth lines, shared by the link list and Ente's exports.
BackupContents readLinkText(const QString& text, BackupFormat format);
bool isLinkText(const QString& text);

}  // namespace KeldrinCore::BackupFormats
