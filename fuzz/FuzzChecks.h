#pragma once

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/QRCode.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

// What must hold for any input, shared by the fuzz targets and the test that replays their corpus.
namespace FuzzChecks {

// Inputs starting with "P" are raw export payloads, wrapped the way an exporting app does,
// so the payload reader is reached without the fuzzer having to invent valid Base64.
inline QString importText(const QByteArray& bytes)
{
    if (bytes.startsWith('P'))
        return QStringLiteral("otpauth-migration://offline?data=")
            + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(bytes.mid(1).toBase64())));
    return QString::fromUtf8(bytes);
}

// Parsing either fails with an import error or yields accounts whose secrets decode.
inline bool importHolds(const QByteArray& bytes)
{
    const QString text = importText(bytes);
    KeldrinCore::Base32::decode(text);
    try {
        const KeldrinCore::MigrationResult result = KeldrinCore::OtpImport::parse(text);
        for (const KeldrinCore::Account& account : result.accounts) {
            if (!KeldrinCore::Base32::decode(account.secret) || account.id.isNull())
                return false;
        }
        return !result.batch || result.batch->size >= 2;
    } catch (const KeldrinCore::ImportError&) {
        return true;
    }
}

// The password the seeds' encrypted backups were made with.
inline const QString backupPassword = QStringLiteral("kd-test-passwort-1");

// A backup either fails with an import error or yields accounts whose codes can be computed, in
// the format detection named; files that are no backup are refused as such.
inline bool backupHolds(const QByteArray& bytes)
{
    using namespace KeldrinCore;
    const auto format = Backup::detect(bytes);
    try {
        Backup::isEncrypted(bytes);
        const BackupContents contents = Backup::read(bytes, backupPassword);
        if (!format || contents.format != *format)
            return false;
        for (const Account& account : contents.accounts) {
            const bool hotp = account.type == OtpType::hotp;
            if (account.id.isNull() || !Base32::decode(account.secret) || account.secret.isEmpty()
                || account.digits < 1 || account.digits > 9 || effective(account.algorithm) != account.algorithm
                || (!hotp && account.period < 1) || (hotp && account.counter < 0))
                return false;
        }
        for (const QString& line : contents.skipped) {
            if (!line.contains(QStringLiteral("：")))
                return false;
        }
        return true;
    } catch (const ImportError& error) {
        return format || error.kind() == ImportError::unsupported;
    }
}

// Any bytes give none or a non-empty text.
inline bool imageHolds(const QByteArray& bytes)
{
    const auto text = KeldrinCore::QRCode::decode(bytes);
    return !text || !text->isEmpty();
}

}  // namespace FuzzChecks
