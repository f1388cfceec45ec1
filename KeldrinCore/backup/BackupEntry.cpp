/*
 * Turns the entries and otpauth links read from a backup into accounts, or into skipped entries
 * with a reason the user can read. A format's reader fills a BackupEntry, through readParameters()
 * and setKindNamed() where they suit, and hands it to BackupCollector::add(); links go to
 * addLink(). Both put the finished account through problem() before keeping it, and one bad entry
 * does not stop the rest. take() comes last: it writes the messages and moves everything out of
 * the collector.
 */
#include "BackupEntry.h"

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/JsonInteger.h>
#include <KeldrinCore/LinkUri.h>
#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/Text.h>

#include <QRegularExpression>

namespace KeldrinCore {

namespace {

using Reason = SkippedEntry::Reason;

// Why an account cannot be kept as it stands; none when it can.
std::optional<std::pair<Reason, QString>> problem(const Account& account)
{
    // The first failing test gives the reason, so a missing secret is reported ahead of bad
    // digits. Period matters for time-based kinds and counter for HOTP, so each is tested just
    // where it is used. The string is the detail that SkippedEntry::text() puts into its message.
    if (account.secret.isEmpty())
        return std::pair(Reason::missingSecret, QString());
    if (!Base32::decode(account.secret))
        return std::pair(Reason::badBase32, QString());
    if (account.digits < 1 || account.digits > 9)
        return std::pair(Reason::digits, QString::number(account.digits));
    if (account.type != OtpType::hotp && account.period < 1)
        return std::pair(Reason::period, QString::number(account.period));
    if (account.type == OtpType::hotp && account.counter < 0)
        return std::pair(Reason::counter, QString());
    return std::nullopt;
}

// Issuer and label from a stated issuer and a name, by the rules a link's path follows.
std::pair<QString, QString> issuerAndLabel(const QString& issuer, const QString& name)
{
    // With a stated issuer "Example", the name "Example:carol" gives the label "carol", while
    // "Other:carol" is kept whole. With no issuer, "Example:carol" splits at its first colon into
    // "Example" and "carol".
    QString resultIssuer = issuer;
    QString label = name;
    if (!issuer.isEmpty()) {
        const QString prefix = issuer + QLatin1Char(':');
        if (Text::hasPrefix(name, prefix))
            label = Text::dropCharacters(name, Text::characterCount(prefix));
    } else if (const qsizetype colon = name.indexOf(u':'); colon >= 0) {
        resultIssuer = name.left(colon);
        label = name.mid(colon + 1);
    }
    // An empty name falls back to the issuer, so the label is empty just when both are.
    if (label.isEmpty())
        label = resultIssuer;
    return {resultIssuer, label};
}

// A missing item and an item without a value both come back as an empty string.
QString linkItem(const LinkUri& uri, const QString& name)
{
    const auto* item = uri.firstItem(name);
    return item && item->value ? *item->value : QString();
}

}  // namespace

bool BackupEntry::readParameters(const QJsonValue& secretValue, const QJsonObject& fields)
{
    // An absent or null secret is let through as empty, so that add() can report it as missing. A
    // number, object or other type means the entry is not in the expected shape. That check
    // precedes the assignments, so a refusal leaves the entry unchanged.
    if (!(secretValue.isString() || secretValue.isUndefined() || secretValue.isNull()))
        return false;
    secret = secretValue.toString();
    algorithm = fields.value(QStringLiteral("algorithm")).toString();
    // Values that give no integer stay none, and add() then uses 6 digits and a period of 30.
    digits = BackupJson::integer(fields.value(QStringLiteral("digits")));
    period = BackupJson::integer(fields.value(QStringLiteral("period")));
    return true;
}

bool BackupEntry::setKindNamed(const QString& kind, const QJsonValue& counterValue)
{
    // Compared in upper case, so "totp" and "Totp" are the same. No kind at all counts as TOTP.
    const QString key = kind.toUpper();
    if (key.isEmpty() || key == QStringLiteral("TOTP")) {
        type = OtpType::totp;
    } else if (key == QStringLiteral("HOTP")) {
        type = OtpType::hotp;
        counter = BackupJson::integer(counterValue).value_or(0);
    } else if (key == QStringLiteral("STEAM")) {
        type = OtpType::steam;
    } else if (key == QStringLiteral("MOTP")) {
        // Returns true although no account can come of it: the kind is recognised, and add() then
        // skips the entry by that name. False is left for kinds unknown here.
        foreignKind = ForeignKinds::motp;
    } else {
        return false;
    }
    return true;
}

QString SkippedEntry::text() const
{
    QString who;
    // The line number stands in when there is no name at all. Otherwise "Example" and "carol" give
    // "Example (carol)", and a label equal to the issuer, as issuerAndLabel() makes from an empty
    // name, is not repeated.
    if (issuer.isEmpty() && label.isEmpty() && line > 0)
        who = QStringLiteral("第 %1 行").arg(line);
    else if (issuer.isEmpty())
        who = label.isEmpty() ? QStringLiteral("未命名") : label;
    else if (label.isEmpty() || label == issuer)
        who = issuer;
    else
        who = QStringLiteral("%1 (%2)").arg(issuer, label);

    // A Reason added without a case here would leave the message empty after its colon.
    QString why;
    switch (reason) {
    case Reason::unreadable:
        why = QStringLiteral("条目无法读取");
        break;
    case Reason::unknownKind:
        why = QStringLiteral("不支持此类型的验证码");
        break;
    case Reason::foreignKind:
        why = QStringLiteral("不支持 %1 验证码").arg(detail);
        break;
    case Reason::algorithm:
        why = QStringLiteral("不支持 %1 算法").arg(detail);
        break;
    case Reason::digits:
        why = QStringLiteral("不支持 %1 位验证码").arg(detail);
        break;
    case Reason::period:
        why = QStringLiteral("周期无效（%1 秒）").arg(detail);
        break;
    case Reason::counter:
        why = QStringLiteral("计数器无效");
        break;
    case Reason::missingSecret:
        why = ImportError(ImportError::missingSecret).errorDescription();
        break;
    case Reason::badBase32:
        why = ImportError(ImportError::badBase32).errorDescription();
        break;
    case Reason::notALink:
        why = ImportError(ImportError::unsupported).errorDescription();
        break;
    case Reason::trashed:
        why = QStringLiteral("已在回收站中");
        break;
    }
    return who + QStringLiteral("：") + why;
}

void BackupCollector::skipNamed(SkippedEntry entry)
{
    m_contents.skippedEntries.append(std::move(entry));
}

void BackupCollector::skip(const QString& issuer, const QString& name, Reason reason, const QString& detail)
{
    const auto [shownIssuer, label] = issuerAndLabel(issuer, name);
    skipNamed(SkippedEntry{shownIssuer, label, 0, reason, detail});
}

void BackupCollector::skipLine(qsizetype line, Reason reason)
{
    skipNamed(SkippedEntry{QString(), QString(), line, reason, QString()});
}

void BackupCollector::skipUnreadable(const QString& issuer, const QString& name)
{
    skip(issuer, name, Reason::unreadable);
}

void BackupCollector::skipUnknownKind(const QString& issuer, const QString& name)
{
    skip(issuer, name, Reason::unknownKind);
}

BackupContents BackupCollector::take()
{
    // The texts are rebuilt from skippedEntries, which must happen before the move. The collector
    // is spent afterwards.
    m_contents.skipped.clear();
    for (const SkippedEntry& entry : std::as_const(m_contents.skippedEntries))
        m_contents.skipped.append(entry.text());
    return std::move(m_contents);
}

void BackupCollector::add(const BackupEntry& entry)
{
    // Tested first, since the checks below are for supported kinds and could give a misleading
    // reason.
    if (!entry.foreignKind.isEmpty())
        return skip(entry.issuer, entry.name, Reason::foreignKind, entry.foreignKind);
    const auto algorithm = Computed::algorithmNamed(entry.algorithm);
    const auto [issuer, label] = entry.exactNames ? std::pair(entry.issuer, entry.name)
                                                  : issuerAndLabel(entry.issuer, entry.name);
    const bool hotp = entry.type == OtpType::hotp;
    const bool steam = entry.type == OtpType::steam;
    // Steam's algorithm, digits and period are fixed, so whatever the file states for them is
    // ignored. SHA-1 stands in for an unknown algorithm just so that problem() has an account to
    // check; the test after it turns such an entry away.
    Account account(QUuid::createUuid(), issuer, label, entry.secret,
                    steam ? Steam::algorithm : algorithm.value_or(OtpAlgorithm::sha1),
                    steam ? Steam::digits : entry.digits.value_or(6),
                    steam ? Steam::period : hotp ? 30 : entry.period.value_or(30), entry.type,
                    hotp ? entry.counter : 0, Date::now());
    if (const auto why = problem(account))
        return skip(entry.issuer, entry.name, why->first, why->second);
    if (!algorithm && !steam)
        return skip(entry.issuer, entry.name, Reason::algorithm, entry.algorithm);
    m_contents.accounts.append(std::move(account));
}

void BackupCollector::addLink(const QString& link, const QString& issuer, const QString& name)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(link);
    // A link that cannot be parsed offers no names, so the message uses those the caller passed.
    const auto uri = OtpImport::isOtpAuth(trimmed) ? LinkUri::parse(trimmed) : std::nullopt;
    if (!uri)
        return skip(issuer, name, Reason::notALink);

    // The link's own names, for the message, before anything else can fail.
    QString path = uri->path.startsWith(u'/') ? uri->path.mid(1) : uri->path;
    // Decoded before the search for a colon, so "Example%3Acarol" counts as naming its issuer. A
    // path that does not decode is shown as written.
    path = percentDecoded(path).value_or(path);
    const QString linkIssuer = linkItem(*uri, QStringLiteral("issuer"));
    // The caller's issuer is used when the link names none. For the path "Example:carol" without
    // an issuer item this stays empty, and skip() then splits the path itself.
    const QString shownIssuer = linkIssuer.isEmpty() && !path.contains(u':') ? issuer : linkIssuer;
    const QString shownName = path.isEmpty() ? name : path;

    // Kinds are sorted by host before the full parse, so an unsupported one is reported as such
    // and not as a broken link.
    const QString host = Text::lower(uri->host.value_or(QString()));
    if (host == QStringLiteral("motp"))
        return skip(shownIssuer, shownName, Reason::foreignKind, ForeignKinds::motp);
    if (host == QStringLiteral("yandex"))
        return skip(shownIssuer, shownName, Reason::foreignKind, ForeignKinds::yandex);
    if (host != QStringLiteral("totp") && host != QStringLiteral("hotp") && host != QStringLiteral("steam"))
        return skipUnknownKind(shownIssuer, shownName);

    Account account;
    try {
        account = OtpImport::parseOtpAuth(trimmed);
    } catch (const ImportError& error) {
        // Parse errors other than these two are reported as not being a usable link.
        const Reason reason = error.kind() == ImportError::missingSecret ? Reason::missingSecret
            : error.kind() == ImportError::badBase32                     ? Reason::badBase32
                                                                         : Reason::notALink;
        return skip(shownIssuer, shownName, reason);
    }
    if (account.type != OtpType::hotp && host == QStringLiteral("hotp")) {
        // A link reader keeps the host's exact case; a file's "HOTP" still means a counter.
        const auto counter = BackupJson::integer(QJsonValue(linkItem(*uri, QStringLiteral("counter"))));
        account.type = OtpType::hotp;
        account.counter = counter.value_or(0);
    }
    // Likewise for "STEAM": the type is corrected, and the fixed values replace what the parser
    // read for another type.
    if (account.type != OtpType::steam && host == QStringLiteral("steam")) {
        account.type = OtpType::steam;
        account.algorithm = Steam::algorithm;
        account.digits = Steam::digits;
        account.period = Steam::period;
    }
    // The caller's issuer fills in when the link had none, and is dropped from the front of the
    // label if repeated there.
    if (account.issuer.isEmpty() && !issuer.isEmpty())
        std::tie(account.issuer, account.label) = issuerAndLabel(issuer, account.label);
    // Ente writes the issuer into the path twice ("Example:Example:carol").
    if (m_contents.format == BackupFormat::enteAuth && !account.issuer.isEmpty()) {
        const QString prefix = account.issuer + QLatin1Char(':');
        if (Text::hasPrefix(account.label, prefix))
            account.label = Text::dropCharacters(account.label, Text::characterCount(prefix));
    }
    // Read from the link again, so that a name not supported here can be quoted in the message.
    const auto* algorithmItem = uri->firstItem(QStringLiteral("algorithm"));
    const QString algorithmName = algorithmItem && algorithmItem->value ? *algorithmItem->value : QString();
    const auto algorithm = Computed::algorithmNamed(algorithmName);
    if (const auto why = problem(account))
        return skip(account.issuer, account.label, why->first, why->second);
    // Returns ahead of the algorithm test, because a Steam account keeps its fixed algorithm
    // whatever the link says.
    if (account.type == OtpType::steam)
        return m_contents.accounts.append(std::move(account));
    if (!algorithm)
        return skip(account.issuer, account.label, Reason::algorithm, algorithmName);
    account.algorithm = *algorithm;
    m_contents.accounts.append(std::move(account));
}

namespace BackupJson {

std::optional<QString> text(const QJsonValue& value)
{
    // For fields that some files write as a string and others as a number: "7" and 7 both give
    // "7". Other types give none.
    if (value.isString())
        return value.toString();
    if (const auto number = jsonInteger(value))
        return QString::number(*number);
    return std::nullopt;
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (value.isString()) {
        static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 number = text.toLongLong(&ok, 10);
        // Both tests are needed: the conversion refuses overflow, such as "9223372036854775808",
        // and the pattern admits nothing but an optional sign and ASCII digits. So " 30 " gives 30
        // after trimming and "+6" gives 6, while "30.0" and an empty string give none.
        return ok && shape.match(text).hasMatch() ? std::optional(number) : std::nullopt;
    }
    return jsonInteger(value);
}

}  // namespace BackupJson

}  // namespace KeldrinCore
