#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Wipe.h>

#include "ExportFields.h"

#include <QUrl>

namespace KeldrinCore::Backup {

namespace {

// Everything but the unreserved characters is escaped, so ":", "&", "%", "/", "+" and any
// non-ASCII name survive a reader that splits before it decodes.
QString escaped(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString link(const Account& account)
{
    const bool hotp = account.type == OtpType::hotp;
    const bool steam = account.type == OtpType::steam;
    // Without an issuer a leading ":" keeps a label that holds ":" from being split into one.
    const QString path = account.issuer.isEmpty() && !account.label.contains(u':')
        ? escaped(account.label)
        : escaped(account.issuer) + QLatin1Char(':') + escaped(account.label);
    QString secret = ExportFields::secret(account.secret);
    QString text = QStringLiteral("otpauth://%1/%2?secret=%3")
                       .arg(ExportFields::typeName(account.type), path, escaped(secret));
    release(secret);
    if (!account.issuer.isEmpty())
        text += QStringLiteral("&issuer=") + escaped(account.issuer);
    if (steam) {
        // Readers that know no "steam" host still see a time-based link naming its encoder.
        text += QStringLiteral("&algorithm=%1&digits=%2&period=%3&encoder=steam")
                    .arg(ExportFields::algorithmName(Steam::algorithm)).arg(Steam::digits).arg(Steam::period);
        return text;
    }
    text += QStringLiteral("&algorithm=%1&digits=%2").arg(ExportFields::algorithmName(account.algorithm)).arg(account.digits);
    if (hotp)
        text += QStringLiteral("&counter=%1").arg(account.counter);
    else
        text += QStringLiteral("&period=%1").arg(account.period);
    return text;
}

}  // namespace

QString exportLinks(const QList<Account>& accounts)
{
    QString text;
    for (const Account& account : accounts) {
        QString line = link(account);
        text += line + QLatin1Char('\n');
        wipe(line);
    }
    return text;
}

}  // namespace KeldrinCore::Backup
