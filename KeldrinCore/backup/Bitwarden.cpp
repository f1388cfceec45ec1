#include "BackupEntry.h"
#include "Formats.h"

#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/Text.h>

namespace KeldrinCore::BackupFormats {

namespace {

void readItem(BackupCollector& collector, const QJsonObject& item)
{
    const QJsonObject login = item.value(QStringLiteral("login")).toObject();
    const QString totp = Text::trimWhitespaceAndNewlines(login.value(QStringLiteral("totp")).toString());
    // Most items are passwords alone: they hold no authenticator and are nothing to report.
    if (totp.isEmpty())
        return;
    const QString issuer = item.value(QStringLiteral("name")).toString();
    const QString name = login.value(QStringLiteral("username")).toString();
    if (OtpImport::isOtpAuth(totp))
        return collector.addLink(totp, issuer, name);

    BackupEntry draft;
    draft.issuer = issuer;
    draft.name = name;
    if (totp.startsWith(steamScheme, Qt::CaseInsensitive)) {
        draft.type = OtpType::steam;
        draft.secret = totp.mid(steamScheme.size());
    } else {
        draft.secret = totp;  // a bare secret: the defaults of a link apply
    }
    collector.add(draft);
}

bool isBitwarden(const QJsonObject& file)
{
    // A password-protected export is sealed with Bitwarden's own account scheme: not read here.
    return file.value(QStringLiteral("items")).isArray() && !file.value(QStringLiteral("encrypted")).toBool();
}

BackupContents readBitwarden(const QJsonObject& file)
{
    BackupCollector collector(BackupFormat::bitwarden);
    for (const QJsonValue& item : file.value(QStringLiteral("items")).toArray())
        readItem(collector, item.toObject());
    return collector.take();
}

}  // namespace

const Descriptor& bitwardenFormat()
{
    static const Descriptor format{
        {BackupFormat::bitwarden, QStringLiteral("Bitwarden"), {QStringLiteral("json")}, true, false},
        [](const File& file) { return objectMatch(file, &isBitwarden, {"items"}); },
        nullptr,
        [](const File& file, const QString&) { return readBitwarden(file.json.object()); },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
