#include "BackupCrypto.h"
#include "BackupEntry.h"
#include "Formats.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>

namespace KeldrinCore::BackupFormats {

namespace {

constexpr qsizetype nonceSize = 12;
constexpr qsizetype saltSize = 12;
constexpr qsizetype tagSize = 16;
constexpr qsizetype oldHeader = nonceSize;
constexpr qsizetype newHeader = 4 + saltSize + nonceSize;
// andOTP draws its iterations from 140,000–160,000. A file asking for far more is no andOTP file,
// and would keep a core busy for many seconds.
constexpr qint64 maxIterations = 1'000'000;

// Other files people may pick by mistake, known by their first bytes.
bool hasForeignMagic(const QByteArray& data)
{
    static const QByteArray magics[] = {
        QByteArrayLiteral("\x89PNG"), QByteArrayLiteral("\xFF\xD8\xFF"), QByteArrayLiteral("GIF8"),
        QByteArrayLiteral("%PDF"),    QByteArrayLiteral("PK\x03\x04"),   QByteArrayLiteral("\x1F\x8B"),
        QByteArrayLiteral("BM"),      QByteArrayLiteral("II*\0"),        QByteArrayLiteral("MM\0*"),
        QByteArrayLiteral("RIFF"),    QByteArrayLiteral("\x7F" "ELF"),   QByteArrayLiteral("7z\xBC\xAF"),
        QByteArrayLiteral("SQLite format 3"),
    };
    for (const QByteArray& magic : magics) {
        if (data.startsWith(magic))
            return true;
    }
    // ISO media (HEIC, MP4): a box size, then "ftyp".
    return data.mid(4, 4) == QByteArrayLiteral("ftyp");
}

// An encrypted andOTP file is a few header bytes, then ciphertext: bytes spread evenly over all
// values. Text in any single-byte or UTF-16 encoding, runs of one byte (zeros, padding) and files
// that use few byte values are something else.
bool looksLikeCiphertext(const QByteArray& data)
{
    // In random bytes a run of 12 equal ones is a chance of about 2^-88 a position.
    constexpr qsizetype longestRun = 12;
    std::array<qsizetype, 256> counts{};
    qsizetype run = 0;
    qsizetype textLike = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = quint8(data[i]);
        ++counts[byte];
        run = i > 0 && data[i] == data[i - 1] ? run + 1 : 1;
        if (run >= longestRun)
            return false;
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r')
            ++textLike;
    }
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))  // a UTF-16 byte order mark
        return false;
    // Random bytes are printable ASCII about 38 % of the time; text nearly always.
    if (textLike * 10 > data.size() * 7)
        return false;
    // Random bytes take about 256 * (1 - e^(-n/256)) distinct values; ask for half of that.
    const double expected = 256.0 * (1.0 - std::exp(-double(data.size()) / 256.0));
    const auto distinct = std::count_if(counts.begin(), counts.end(), [](qsizetype count) { return count > 0; });
    return double(distinct) * 2 >= expected;
}

void readEntry(BackupCollector& collector, const QJsonObject& entry)
{
    QString issuer = entry.value(QStringLiteral("issuer")).toString();
    QString name = entry.value(QStringLiteral("label")).toString();
    // Old backups had no issuer and wrote "Issuer - name" into the label.
    if (!entry.contains(QStringLiteral("issuer"))) {
        if (const qsizetype dash = name.indexOf(QStringLiteral(" - ")); dash > 0) {
            issuer = name.left(dash);
            name = name.mid(dash + 3);
        }
    }
    BackupEntry draft;
    draft.issuer = issuer;
    draft.name = name;
    if (!draft.readParameters(entry.value(QStringLiteral("secret")), entry))
        return collector.skipUnreadable(issuer, name);
    if (!draft.setKindNamed(entry.value(QStringLiteral("type")).toString(), entry.value(QStringLiteral("counter"))))
        return collector.skipUnknownKind(issuer, name);
    collector.add(draft);
}

std::optional<BackupCrypto::SecretBytes> openSealed(const QByteArray& key, const QByteArray& sealed)
{
    if (sealed.size() < nonceSize + tagSize)
        return std::nullopt;
    const QByteArray nonce = sealed.first(nonceSize);
    const QByteArray body = sealed.sliced(nonceSize);
    return BackupCrypto::aesGcmDecrypt(key, nonce, body.first(body.size() - tagSize), body.last(tagSize));
}

bool isAndOtpPlain(const QJsonArray& file)
{
    if (file.isEmpty())
        return false;
    for (const QJsonValue& value : file) {
        const QJsonObject entry = value.toObject();
        if (!entry.contains(QStringLiteral("secret")) || !entry.contains(QStringLiteral("type")))
            return false;
    }
    return true;
}

bool mayBeAndOtpEncrypted(const QByteArray& data)
{
    return data.size() >= oldHeader + tagSize && !hasForeignMagic(data) && looksLikeCiphertext(data);
}

BackupContents readAndOtp(const QJsonArray& file)
{
    BackupCollector collector(BackupFormat::andOtp);
    for (const QJsonValue& entry : file)
        readEntry(collector, entry.toObject());
    return collector.take();
}

BackupContents readAndOtpEncrypted(const QByteArray& data, const QString& password)
{
    const BackupCrypto::SecretBytes secret = BackupCrypto::utf8(password);
    std::optional<BackupCrypto::SecretBytes> plain;
    // The current scheme states its iterations and salt; the old one hashed the password alone.
    const qint64 iterations = qFromBigEndian<qint32>(data.constData());
    if (data.size() >= newHeader + tagSize && iterations >= 1 && iterations <= maxIterations) {
        const QByteArray salt = data.sliced(4, saltSize);
        if (const auto key = BackupCrypto::pbkdf2(BackupCrypto::Hash::sha1, secret.bytes(), salt, iterations, 32))
            plain = openSealed(key->bytes(), data.sliced(4 + saltSize));
    }
    if (!plain) {
        const BackupCrypto::SecretBytes oldKey(BackupCrypto::sha256(secret.bytes()));
        plain = openSealed(oldKey.bytes(), data);
    }
    // One GCM tag over everything and no key check: a wrong password and damage fail alike.
    if (!plain)
        throw ImportError(ImportError::wrongPasswordOrDamaged);
    const QJsonArray entries = jsonArray(plain->bytes());
    return readAndOtp(entries);
}

}  // namespace

const Descriptor& andOtpFormat()
{
    static const Descriptor format{
        {BackupFormat::andOtp, QStringLiteral("andOTP"), {QStringLiteral("json"), QStringLiteral("aes")}, true, true},
        [](const File& file) {
            if (file.json.isArray())
                return isAndOtpPlain(file.json.array()) ? Match::intact : Match::no;
            if (brokenJsonNames(file, '[', {"secret"}))
                return Match::damaged;
            // Its encrypted files carry no mark of their own: only bytes that look like ciphertext.
            return !file.text && mayBeAndOtpEncrypted(file.data) ? Match::intact : Match::no;
        },
        [](const File& file) { return !file.text.has_value(); },
        [](const File& file, const QString& password) {
            return file.json.isArray() ? readAndOtp(file.json.array()) : readAndOtpEncrypted(file.data, password);
        },
    };
    return format;
}

}  // namespace KeldrinCore::BackupFormats
