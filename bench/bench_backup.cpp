// Cost of reading backups: a plain Aegis vault of 1,000 accounts, and an encrypted one at Aegis's
// default scrypt parameters (N = 32768, r = 8, p = 1), whose key derivation dominates.
// Run: build/.../bench/bench_backup [rounds]
#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Base32.h>
#include "BackupCrypto.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace KeldrinCore;

namespace {

// Sorts a copy and takes the middle value, so a single slow round does not shift the result. The
// default 15 rounds give index 7, the eighth smallest. An empty list is not allowed.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds the inner database that both vault kinds carry. Secrets repeat between runs through the
// fixed seed, but the UUIDs are new each time. Issuers repeat after 37 entries, so entry 37 is
// "Service 0" again.
QJsonObject content(int count)
{
    QRandomGenerator random(7);
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        QByteArray key(20, Qt::Uninitialized);
        for (char& byte : key)
            byte = char(random.bounded(256));
        entries.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("totp")},
            {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), QStringLiteral("user%1@example.com").arg(i)},
            {QStringLiteral("issuer"), QStringLiteral("Service %1").arg(i % 37)},
            {QStringLiteral("info"), QJsonObject{{QStringLiteral("secret"), Base32::encode(key)},
                                                 {QStringLiteral("algo"), QStringLiteral("SHA1")},
                                                 {QStringLiteral("digits"), 6},
                                                 {QStringLiteral("period"), 30}}},
        });
    }
    return QJsonObject{{QStringLiteral("version"), 3}, {QStringLiteral("entries"), entries}};
}

// Null slots and params mark the vault as unencrypted, and the database sits in the document as a
// plain JSON object.
QByteArray plainVault(const QJsonObject& db)
{
    const QJsonObject header{{QStringLiteral("slots"), QJsonValue::Null}, {QStringLiteral("params"), QJsonValue::Null}};
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("header"), header},
                                     {QStringLiteral("db"), db}})
        .toJson(QJsonDocument::Compact);
}

// Encrypts in two layers: the password is stretched by scrypt into a key that wraps a random
// master key, and the master key encrypts the database. A reader has to undo them in that order.
QByteArray sealedVault(const QJsonObject& db, const QString& password)
{
    const QByteArray salt = BackupCrypto::randomBytes(32);
    const QByteArray masterKey = BackupCrypto::randomBytes(32);
    // The cost values and the salt must match those written into the slot below, since a reader
    // can only derive the same key from what the slot records.
    const auto derived = BackupCrypto::scrypt(password.toUtf8(), salt, 32768, 8, 1, 32);
    const QByteArray keyNonce = BackupCrypto::randomBytes(12);
    const auto [wrapped, keyTag] = BackupCrypto::aesGcmEncrypt(derived->bytes(), keyNonce, masterKey);
    // The database gets its own nonce, stored under params, while the one for the wrapped key is
    // stored in the slot.
    const QByteArray nonce = BackupCrypto::randomBytes(12);
    const auto [sealed, tag] =
        BackupCrypto::aesGcmEncrypt(masterKey, nonce, QJsonDocument(db).toJson(QJsonDocument::Compact));
    const auto hex = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); };
    const QJsonObject slot{{QStringLiteral("type"), 1},
                           {QStringLiteral("key"), hex(wrapped)},
                           {QStringLiteral("key_params"), QJsonObject{{QStringLiteral("nonce"), hex(keyNonce)},
                                                                      {QStringLiteral("tag"), hex(keyTag)}}},
                           {QStringLiteral("n"), 32768},
                           {QStringLiteral("r"), 8},
                           {QStringLiteral("p"), 1},
                           {QStringLiteral("salt"), hex(salt)}};
    const QJsonObject header{{QStringLiteral("slots"), QJsonArray{slot}},
                             {QStringLiteral("params"), QJsonObject{{QStringLiteral("nonce"), hex(nonce)},
                                                                    {QStringLiteral("tag"), hex(tag)}}}};
    // Here the database is a Base64 string instead of an object, whereas keys, nonces, tags and
    // the salt are written in hex.
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("header"), header},
                                     {QStringLiteral("db"), QString::fromLatin1(sealed.toBase64())}})
        .toJson(QJsonDocument::Compact);
}

template <typename Work>
double timeMs(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A missing argument means 15 rounds; zero, a negative number or unreadable text becomes 1, so
    // median() has a value to return.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString password = QStringLiteral("bench password");
    const QByteArray plain = plainVault(content(1000));
    // Twenty entries keep decryption and parsing small, so the time is nearly all key derivation.
    // Both vaults are built before any timer starts, which leaves the scrypt run made here out of
    // the figures.
    const QByteArray sealed = sealedVault(content(20), password);

    QList<double> plainTimes;
    QList<double> sealedTimes;
    // Adds up the accounts read in all rounds, to check at the end that the timed work really
    // delivered them.
    qsizetype read = 0;
    for (int round = 0; round < rounds; ++round) {
        plainTimes.append(timeMs([&] { read += Backup::read(plain).accounts.size(); }));
        sealedTimes.append(timeMs([&] { read += Backup::read(sealed, password).accounts.size(); }));
    }
    std::printf("plain Aegis, 1,000 accounts (%lld KiB): median %.1f ms\n", qlonglong(plain.size() / 1024),
                median(plainTimes));
    std::printf("encrypted Aegis, scrypt N=32768 r=8 p=1: median %.1f ms\n", median(sealedTimes));
    // Each round reads 1,000 plus 20 accounts, so 15 rounds must total 15,300. Any other total
    // makes the program exit with 1; changing either vault's size means changing 1020 too.
    return read == rounds * 1020 ? 0 : 1;
}
