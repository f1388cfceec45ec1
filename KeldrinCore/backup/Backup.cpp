#include <KeldrinCore/Backup.h>

#include "Formats.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

#include <variant>

namespace KeldrinCore {

namespace BackupFormats {

std::optional<QByteArray> hex(const QString& text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9A-Fa-f]{2})*")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

std::optional<QByteArray> base64(const QString& text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]*={0,2}")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

namespace {

QJsonDocument parseJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw ImportError(ImportError::decodeFailed);
    return document;
}

}  // namespace

QJsonObject jsonObject(const QByteArray& bytes)
{
    const QJsonDocument document = parseJson(bytes);
    if (!document.isObject())
        throw ImportError(ImportError::decodeFailed);
    return document.object();
}

QJsonArray jsonArray(const QByteArray& bytes)
{
    const QJsonDocument document = parseJson(bytes);
    if (!document.isArray())
        throw ImportError(ImportError::decodeFailed);
    return document.array();
}

QString utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ImportError(ImportError::decodeFailed);
    return text;
}

}  // namespace BackupFormats

namespace Backup {

namespace {

using namespace BackupFormats;

// A JSON file cut short or mangled that still shows whose it is.
struct Damaged {};

// What a file was recognised as, with what detection already parsed; binary files stay unparsed.
struct Recognised {
    BackupFormat format;
    std::variant<std::monostate, QJsonObject, QJsonArray, QString, Damaged> parsed;
};

// The keys each format's JSON starts with, most telling first.
std::optional<BackupFormat> damagedJsonFormat(const QString& text)
{
    const QString start = text.trimmed().left(4096);
    const auto has = [&start](const char* key) { return start.contains(QLatin1String(key)); };
    if (start.startsWith(u'[') && has("\"secret\""))
        return BackupFormat::andOtp;
    if (!start.startsWith(u'{'))
        return std::nullopt;
    if (has("\"header\"") && has("\"db\""))
        return BackupFormat::aegis;
    if (has("\"schemaVersion\""))
        return BackupFormat::twoFas;
    if (has("\"kdfParams\""))
        return BackupFormat::enteAuth;
    if (has("\"Authenticators\""))
        return BackupFormat::authenticatorPro;
    if (has("\"tokens\""))
        return BackupFormat::freeOtpPlus;
    if (has("\"entries\"") && has("\"version\""))
        return BackupFormat::protonAuthenticator;
    if (has("\"items\""))
        return BackupFormat::bitwarden;
    return std::nullopt;
}

std::optional<QString> textOf(const QByteArray& data)
{
    if (data.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<Recognised> recognise(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > maxFileSize)
        return std::nullopt;
    if (isAuthenticatorProEncrypted(data))
        return Recognised{BackupFormat::authenticatorPro, {}};

    if (const auto text = textOf(data)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            const QJsonObject file = document.object();
            const std::pair<bool (*)(const QJsonObject&), BackupFormat> objectFormats[] = {
                {&isAegis, BackupFormat::aegis},
                {&isTwoFas, BackupFormat::twoFas},
                {&isEnteEncrypted, BackupFormat::enteAuth},
                {&isProton, BackupFormat::protonAuthenticator},
                {&isAuthenticatorPro, BackupFormat::authenticatorPro},
                {&isFreeOtpPlus, BackupFormat::freeOtpPlus},
                {&isBitwarden, BackupFormat::bitwarden},
            };
            for (const auto& [matches, format] : objectFormats) {
                if (matches(file))
                    return Recognised{format, file};
            }
            return std::nullopt;
        }
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            if (isAndOtpPlain(document.array()))
                return Recognised{BackupFormat::andOtp, document.array()};
            return std::nullopt;
        }
        if (error.error != QJsonParseError::NoError) {
            if (const auto format = damagedJsonFormat(*text))
                return Recognised{*format, Damaged{}};
        }
        if (isEnteText(*text))
            return Recognised{BackupFormat::enteAuth, *text};
        if (isLinkText(*text))
            return Recognised{BackupFormat::linkList, *text};
        return std::nullopt;
    }
    if (mayBeAndOtpEncrypted(data))
        return Recognised{BackupFormat::andOtp, {}};
    return std::nullopt;
}

Recognised recogniseOrThrow(const QByteArray& data)
{
    auto recognised = recognise(data);
    if (!recognised)
        throw ImportError(ImportError::unsupported);
    return *recognised;
}

bool encrypted(const Recognised& file)
{
    if (std::holds_alternative<Damaged>(file.parsed))
        throw ImportError(ImportError::decodeFailed);
    if (const auto* object = std::get_if<QJsonObject>(&file.parsed)) {
        switch (file.format) {
        case BackupFormat::aegis:
            return aegisEncrypted(*object);
        case BackupFormat::twoFas:
            return twoFasEncrypted(*object);
        case BackupFormat::enteAuth:
            return true;
        case BackupFormat::protonAuthenticator:
            return protonEncrypted(*object);
        default:
            return false;
        }
    }
    // Binary files are always the encrypted form; text and arrays never are.
    return std::holds_alternative<std::monostate>(file.parsed);
}

}  // namespace

std::optional<BackupFormat> detect(const QByteArray& data)
{
    const auto recognised = recognise(data);
    return recognised ? std::optional(recognised->format) : std::nullopt;
}

bool isEncrypted(const QByteArray& data)
{
    return encrypted(recogniseOrThrow(data));
}

BackupContents read(const QByteArray& data, const QString& password)
{
    const Recognised file = recogniseOrThrow(data);
    if (encrypted(file) && password.isEmpty())  // a damaged file says so here
        throw ImportError(ImportError::passwordRequired);

    if (const auto* text = std::get_if<QString>(&file.parsed))
        return readLinkText(*text, file.format);
    if (const auto* array = std::get_if<QJsonArray>(&file.parsed))
        return readAndOtp(*array);
    if (const auto* object = std::get_if<QJsonObject>(&file.parsed)) {
        switch (file.format) {
        case BackupFormat::aegis:
            return readAegis(*object, password);
        case BackupFormat::twoFas:
            return readTwoFas(*object, password);
        case BackupFormat::enteAuth:
            return readEnteEncrypted(*object, password);
        case BackupFormat::protonAuthenticator:
            return readProton(*object, password);
        case BackupFormat::authenticatorPro:
            return readAuthenticatorPro(*object);
        case BackupFormat::freeOtpPlus:
            return readFreeOtpPlus(*object);
        case BackupFormat::bitwarden:
            return readBitwarden(*object);
        case BackupFormat::andOtp:
        case BackupFormat::linkList:
            break;
        }
        throw ImportError(ImportError::unsupported);
    }
    if (file.format == BackupFormat::authenticatorPro)
        return readAuthenticatorProEncrypted(data, password);
    return readAndOtpEncrypted(data, password);
}

QString formatName(BackupFormat format)
{
    switch (format) {
    case BackupFormat::aegis:
        return QStringLiteral("Aegis");
    case BackupFormat::twoFas:
        return QStringLiteral("2FAS");
    case BackupFormat::andOtp:
        return QStringLiteral("andOTP");
    case BackupFormat::freeOtpPlus:
        return QStringLiteral("FreeOTP+");
    case BackupFormat::bitwarden:
        return QStringLiteral("Bitwarden");
    case BackupFormat::enteAuth:
        return QStringLiteral("Ente Auth");
    case BackupFormat::protonAuthenticator:
        return QStringLiteral("Proton Authenticator");
    case BackupFormat::authenticatorPro:
        return QStringLiteral("Authenticator Pro");
    case BackupFormat::linkList:
        break;
    }
    return QStringLiteral("otpauth 链接");
}

}  // namespace Backup

}  // namespace KeldrinCore
