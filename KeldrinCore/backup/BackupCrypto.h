#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one door to the crypto libraries the backup formats need: OpenSSL's libcrypto (AES, PBKDF2,
// scrypt, SHA-256), libargon2 (Argon2id) and libsodium (its Argon2id and secretstream). Every
// function answers none when the library refuses, or when an authenticated cipher finds that the
// key or the data is wrong; nothing here tells the two apart.
namespace KeldrinCore::BackupCrypto {

enum class Hash { sha1, sha256, sha512 };

// What a file may ask of a key derivation: the most any app sets (Ente's 1 GiB) and no more, so a
// hostile file cannot exhaust the machine.
inline constexpr quint64 maxKdfMemory = quint64(1) << 30;
inline constexpr quint64 maxKdfPasses = 64;

// Bytes that held key material or plaintext, overwritten when dropped.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(QByteArray bytes) : m_bytes(std::move(bytes)) { m_bytes.detach(); }
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

// The password as the formats hash it: UTF-8, wiped with the object.
SecretBytes utf8(const QString& password);

QByteArray sha256(const QByteArray& data);
QByteArray randomBytes(int count);

std::optional<SecretBytes> pbkdf2(Hash hash, const QByteArray& password, const QByteArray& salt, qint64 iterations,
                                  int length);
std::optional<SecretBytes> scrypt(const QByteArray& password, const QByteArray& salt, quint64 n, quint64 r, quint64 p,
                                  int length);
// Argon2id version 1.3; memory in KiB.
std::optional<SecretBytes> argon2id(const QByteArray& password, const QByteArray& salt, quint32 iterations,
                                    quint32 memoryKiB, quint32 parallelism, int length);
// libsodium's crypto_pwhash (Argon2id 1.3, one lane) with its limits as a file stores them.
std::optional<SecretBytes> sodiumPwhash(const QByteArray& password, const QByteArray& salt, quint64 opsLimit,
                                        quint64 memLimitBytes, int length);

// AES-GCM with a 128-bit tag; the key's length picks AES-128, -192 or -256.
std::optional<SecretBytes> aesGcmDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& ciphertext,
                                         const QByteArray& tag, const QByteArray& aad = {});
// Ciphertext and tag.
std::pair<QByteArray, QByteArray> aesGcmEncrypt(const QByteArray& key, const QByteArray& iv,
                                                const QByteArray& plaintext, const QByteArray& aad = {});
// AES-CBC with PKCS#7 padding.
std::optional<SecretBytes> aesCbcDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& ciphertext);
// The tag an XChaCha20-Poly1305 secretstream message carries, in libsodium's values.
enum class StreamTag : quint8 { message = 0, push = 1, rekey = 2, final = 3 };
struct StreamMessage {
    SecretBytes plain;
    StreamTag tag;
};
// The whole ciphertext pulled as the stream's one message. A second message, or bytes after the
// first, fail its authentication like a wrong key does: the stream states no message lengths.
std::optional<StreamMessage> secretstreamPullOne(const QByteArray& key, const QByteArray& header,
                                                 const QByteArray& ciphertext);

}  // namespace KeldrinCore::BackupCrypto
