/*
 * Packs accounts into otpauth-migration links, each carrying a Protocol Buffers payload as Base64.
 * exportMigration sets aside the accounts migrationObstacle objects to and cuts the rest into
 * batches; entry() encodes each account, and link() turns a finished payload into text. The links
 * of one run share a batch id and state their own index and the total. entry() does not check its
 * account, so the obstacle check has to come first.
 */
#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/Wipe.h>

#include "ProtoEncoder.h"

#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace KeldrinCore::Backup {

namespace {

// Field numbers and values of the phone app's export payload.
enum PayloadField : quint64 { entryField = 1, versionField = 2, sizeField = 3, indexField = 4, idField = 5 };
enum EntryField : quint64 { secretField = 1, nameField = 2, issuerField = 3, algorithmField = 4,
                            digitsField = 5, typeField = 6, counterField = 7 };

quint64 algorithmCode(OtpAlgorithm algorithm)
{
    switch (effective(algorithm)) {
    case OtpAlgorithm::sha256:
        return 2;
    case OtpAlgorithm::sha512:
        return 3;
    default:
        return 1;
    }
}

QByteArray entry(const Account& account)
{
    ProtoEncoder out;
    // A secret that does not decode would go out as an empty field; migrationObstacle turns such
    // accounts away beforehand.
    auto secret = Base32::decode(account.secret).value_or(QByteArray());
    out.bytesField(secretField, secret);
    wipe(secret);
    out.bytesField(nameField, account.label.toUtf8());
    out.bytesField(issuerField, account.issuer.toUtf8());
    out.varintField(algorithmField, algorithmCode(account.algorithm));
    // The field holds a code, not the count: 8 digits become 2 and anything else 1, which is right
    // only because counts other than 6 and 8 never get here.
    out.varintField(digitsField, account.digits == 8 ? 2 : 1);
    if (account.type == OtpType::hotp) {
        out.varintField(typeField, 1);
        out.varintField(counterField, quint64(account.counter));
    } else {
        out.varintField(typeField, 2);
    }
    return std::move(out.bytes());
}

// Uses up the payload: it is wiped once its Base64 text exists, and the intermediate copies
// follow. The text is percent-encoded because Base64 can hold "+", "/" and "=", and a "+" in a
// query may be read as a space.
QString link(QByteArray& payload)
{
    QByteArray base64 = payload.toBase64();
    wipe(payload);
    QByteArray encoded = QUrl::toPercentEncoding(QString::fromLatin1(base64));
    wipe(base64);
    QString text = QStringLiteral("otpauth-migration://offline?data=") + QString::fromLatin1(encoded);
    wipe(encoded);
    return text;
}

}  // namespace

std::optional<QString> migrationObstacle(const Account& account)
{
    if (account.type == OtpType::steam)
        return QStringLiteral("手机的验证器不支持 Steam 验证码");
    // An entry has no field for the period, so any other value would be lost on the way. Counter
    // accounts do not use one.
    if (account.type != OtpType::hotp && account.period != 30)
        return QStringLiteral("周期不是 30 秒");
    if (account.digits != 6 && account.digits != 8)
        return QStringLiteral("位数不是 6 或 8");
    // entry() casts the counter to unsigned, where -1 would turn into 2^64 - 1.
    if (account.type == OtpType::hotp && account.counter < 0)
        return QStringLiteral("计数器无效");
    const auto secret = Base32::decode(account.secret);
    if (!secret || secret->isEmpty())
        return QStringLiteral("密钥无法读取");
    return std::nullopt;
}

QStringList exportMigration(const QList<Account>& accounts, QList<Account>* left)
{
    return exportMigration(accounts, left, migrationAccountsPerLink);
}

QStringList exportMigration(const QList<Account>& accounts, QList<Account>* left, int accountsPerLink)
{
    // A caller can ask for fewer accounts per link than the limit but not for more. Zero and
    // negative values become 1, which also keeps the division below valid.
    const qsizetype perLink = std::clamp(accountsPerLink, 1, migrationAccountsPerLink);
    // These point into `accounts`, so that list must stay unchanged until the links are built, and
    // `left` must be another list.
    QList<const Account*> carried;
    for (const Account& account : accounts) {
        if (migrationObstacle(account)) {
            if (left)
                left->append(account);
        } else {
            carried.append(&account);
        }
    }
    if (carried.isEmpty())
        return {};

    // Rounded up: at 10 per link, 23 accounts give (23 + 9) / 10 = 3 links, the last with three
    // accounts.
    const qsizetype size = (carried.size() + perLink - 1) / perLink;
    // The phone keeps the id as a signed 32-bit number; 0 would read as "no batch".
    const quint64 batchId = quint64(QRandomGenerator::system()->bounded(1, std::numeric_limits<qint32>::max()));
    QStringList links;
    for (qsizetype index = 0; index < size; ++index) {
        ProtoEncoder payload;
        for (const Account* account : carried.mid(index * perLink, perLink)) {
            QByteArray bytes = entry(*account);
            payload.bytesField(entryField, bytes);
            wipe(bytes);
        }
        payload.varintField(versionField, 1);
        payload.varintField(sizeField, quint64(size));
        payload.varintField(indexField, quint64(index));
        payload.varintField(idField, batchId);
        links.append(link(payload.bytes()));
    }
    return links;
}

}  // namespace KeldrinCore::Backup
