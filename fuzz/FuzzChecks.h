#pragma once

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

// Any bytes give none or a non-empty text.
inline bool imageHolds(const QByteArray& bytes)
{
    const auto text = KeldrinCore::QRCode::decode(bytes);
    return !text || !text->isEmpty();
}

}  // namespace FuzzChecks
