#pragma once

#include <KeldrinCore/Backup.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The formats, one file each. A reader is handed a file whose format detection already
// recognised; it throws ImportError (passwordRequired, wrongPassword, decodeFailed) or returns
// every entry, kept or skipped.
namespace KeldrinCore::BackupFormats {

bool isAegis(const QJsonObject& file);
bool aegisEncrypted(const QJsonObject& file);
BackupContents readAegis(const QJsonObject& file, const QString& password);

bool isTwoFas(const QJsonObject& file);
bool twoFasEncrypted(const QJsonObject& file);
BackupContents readTwoFas(const QJsonObject& file, const QString& password);

bool isAndOtpPlain(const QJsonArray& file);
// Binary files carry no mark of their own: this is what is left once every other format said no.
bool mayBeAndOtpEncrypted(const QByteArray& data);
BackupContents readAndOtp(const QJsonArray& file);
BackupContents readAndOtpEncrypted(const QByteArray& data, const QString& password);

bool isFreeOtpPlus(const QJsonObject& file);
BackupContents readFreeOtpPlus(const QJsonObject& file);

bool isBitwarden(const QJsonObject& file);
BackupContents readBitwarden(const QJsonObject& file);

bool isEnteEncrypted(const QJsonObject& file);
BackupContents readEnteEncrypted(const QJsonObject& file, const QString& password);

// Text of otpauth lines: Ente's plain export marks its lines with a codeDisplay item.
bool isLinkText(const QString& text);
bool isEnteText(const QString& text);
BackupContents readLinkText(const QString& text, BackupFormat format);

bool isProton(const QJsonObject& file);
bool protonEncrypted(const QJsonObject& file);
BackupContents readProton(const QJsonObject& file, const QString& password);

bool isAuthenticatorProEncrypted(const QByteArray& data);
bool isAuthenticatorPro(const QJsonObject& file);
BackupContents readAuthenticatorPro(const QJsonObject& file);
BackupContents readAuthenticatorProEncrypted(const QByteArray& data, const QString& password);

// Shared by the readers.
// Strict hex: none for odd lengths or other characters.
std::optional<QByteArray> hex(const QString& text);
std::optional<QByteArray> base64(const QString& text);
// Decrypted or plain bytes as JSON; decodeFailed when they are not.
QJsonObject jsonObject(const QByteArray& bytes);
QJsonArray jsonArray(const QByteArray& bytes);
// UTF-8 text; decodeFailed when it is not.
QString utf8Text(const QByteArray& bytes);

}  // namespace KeldrinCore::BackupFormats
