/*
 * Resolves libcrypto, libargon2 and libsodium at run time and builds the backup formats' hashing,
 * key derivation and AES on the resulting function pointers. crypto() fills one table on first
 * use, and the public functions reach it after ready() has said yes, either directly or through
 * aes(). Key derivations and decryptions then follow one path: check lengths and costs, write into
 * a buffer sized beforehand, wipe it and answer none on failure, or move it into a SecretBytes.
 * sha256(), randomBytes() and aesGcmEncrypt() return plain byte arrays, so they throw instead.
 */
#include "BackupCrypto.h"

#include <KeldrinCore/Wipe.h>

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <dlfcn.h>

#include <memory>
#include <stdexcept>

namespace KeldrinCore::BackupCrypto {

namespace {

// libcrypto, libargon2 and libsodium load with the first backup read or written, not with the app:
// most starts never touch a backup.
struct Library {
    // True once all three libraries are open, every symbol below is found and libsodium has
    // started. While it is false the pointers may be null, so nothing may be called through them.
    bool loaded = false;
    // decltype takes each signature from the library's own header without evaluating the name, so
    // the build needs the headers but this table adds no link-time reference to the functions.
    decltype(&EVP_get_cipherbyname) get_cipherbyname = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_sha512) sha512 = nullptr;
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&RAND_bytes) rand_bytes = nullptr;
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2_hmac = nullptr;
    decltype(&EVP_PBE_scrypt) pbe_scrypt = nullptr;
    decltype(&EVP_CIPHER_CTX_new) cipher_ctx_new = nullptr;
    decltype(&EVP_CIPHER_CTX_free) cipher_ctx_free = nullptr;
    decltype(&EVP_CIPHER_CTX_ctrl) cipher_ctx_ctrl = nullptr;
    decltype(&EVP_DecryptInit_ex) decrypt_init = nullptr;
    decltype(&EVP_DecryptUpdate) decrypt_update = nullptr;
    decltype(&EVP_DecryptFinal_ex) decrypt_final = nullptr;
    decltype(&EVP_EncryptInit_ex) encrypt_init = nullptr;
    decltype(&EVP_EncryptUpdate) encrypt_update = nullptr;
    decltype(&EVP_EncryptFinal_ex) encrypt_final = nullptr;
    decltype(&argon2_ctx) argon2 = nullptr;
    decltype(&sodium_init) sodium_start = nullptr;
    decltype(&crypto_pwhash) pwhash = nullptr;
    decltype(&crypto_secretstream_xchacha20poly1305_init_pull) secretstream_init_pull = nullptr;
    decltype(&crypto_secretstream_xchacha20poly1305_pull) secretstream_pull = nullptr;
    decltype(&sodium_memzero) memzero = nullptr;
};

const Library& crypto()
{
    // A function-local static is initialised once even when several threads arrive together. A
    // failed load is kept as well: later calls see the same unloaded table and do not try again.
    static const Library library = [] {
        Library l;
        // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of a
        // later call. RTLD_LOCAL keeps its symbols out of the global scope, hence the lookups by
        // handle. The handles are not closed, because the pointers must stay valid as long as the
        // table.
        void* libcrypto = dlopen(KELDRIN_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        void* libargon2 = dlopen(KELDRIN_LIBARGON2_SONAME, RTLD_NOW | RTLD_LOCAL);
        void* libsodium = dlopen(KELDRIN_LIBSODIUM_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!libcrypto || !libargon2 || !libsodium)
            return l;
        bool complete = true;
        // The cast takes its type from the field passed in, but the compiler cannot compare that
        // field with the name string. A new function needs a field, a line here and the exact
        // exported name; a mismatched pair would compile and be called with the wrong signature.
        // One missing symbol turns the whole table off.
        const auto resolve = [&](void* handle, auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            complete = complete && function;
        };
        resolve(libcrypto, l.get_cipherbyname, "EVP_get_cipherbyname");
        resolve(libcrypto, l.sha1, "EVP_sha1");
        resolve(libcrypto, l.sha256, "EVP_sha256");
        resolve(libcrypto, l.sha512, "EVP_sha512");
        resolve(libcrypto, l.digest, "EVP_Digest");
        resolve(libcrypto, l.rand_bytes, "RAND_bytes");
        resolve(libcrypto, l.pbkdf2_hmac, "PKCS5_PBKDF2_HMAC");
        resolve(libcrypto, l.pbe_scrypt, "EVP_PBE_scrypt");
        resolve(libcrypto, l.cipher_ctx_new, "EVP_CIPHER_CTX_new");
        resolve(libcrypto, l.cipher_ctx_free, "EVP_CIPHER_CTX_free");
        resolve(libcrypto, l.cipher_ctx_ctrl, "EVP_CIPHER_CTX_ctrl");
        resolve(libcrypto, l.decrypt_init, "EVP_DecryptInit_ex");
        resolve(libcrypto, l.decrypt_update, "EVP_DecryptUpdate");
        resolve(libcrypto, l.decrypt_final, "EVP_DecryptFinal_ex");
        resolve(libcrypto, l.encrypt_init, "EVP_EncryptInit_ex");
        resolve(libcrypto, l.encrypt_update, "EVP_EncryptUpdate");
        resolve(libcrypto, l.encrypt_final, "EVP_EncryptFinal_ex");
        resolve(libargon2, l.argon2, "argon2_ctx");
        resolve(libsodium, l.sodium_start, "sodium_init");
        resolve(libsodium, l.pwhash, "crypto_pwhash");
        resolve(libsodium, l.secretstream_init_pull, "crypto_secretstream_xchacha20poly1305_init_pull");
        resolve(libsodium, l.secretstream_pull, "crypto_secretstream_xchacha20poly1305_pull");
        resolve(libsodium, l.memzero, "sodium_memzero");
        // The && order matters: sodium_start is called once it is known not to be null.
        // sodium_init gives 0 on first start, 1 if it was already started and -1 on failure, hence
        // >= 0.
        l.loaded = complete && l.sodium_start() >= 0;
        return l;
    }();
    return library;
}

// Every door answers none (or throws, where its callers expect a result) without the libraries.
bool ready()
{
    return crypto().loaded;
}

// unique_ptr skips its deleter for null, so a context that could not be allocated needs no special
// case.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { crypto().cipher_ctx_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// AES in a mode ("gcm", "cbc") for a 128-, 192- or 256-bit key; none for other lengths.
const EVP_CIPHER* aes(qsizetype keyLength, const char* mode)
{
    // ready() is tested here on behalf of the AES functions, which make no check of their own and
    // take a null cipher as the refusal.
    if (!ready() || (keyLength != 16 && keyLength != 24 && keyLength != 32))
        return nullptr;
    // A 32-byte key in mode "gcm" gives "aes-256-gcm". A name libcrypto does not know comes back
    // as null, like a bad key length.
    const QByteArray name = "aes-" + QByteArray::number(keyLength * 8) + '-' + mode;
    return crypto().get_cipherbyname(name.constData());
}

// The caller must have checked ready(). sha512 leaves the switch so that every path ends in a
// return.
const EVP_MD* digest(Hash hash)
{
    switch (hash) {
    case Hash::sha1:
        return crypto().sha1();
    case Hash::sha256:
        return crypto().sha256();
    case Hash::sha512:
        break;
    }
    return crypto().sha512();
}

// Reads without detaching, so a shared array is not copied just to be passed as input.
const auto* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// data() detaches first, so a library writing through this pointer cannot alter another QByteArray
// that shared the buffer.
auto* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// No library may be handed more than an int's worth of bytes.
bool fits(const QByteArray& data)
{
    // The bound is half of what an int holds: 1073741823 bytes pass and 1073741824 do not. The 16
    // bytes the ciphers add to their output buffers therefore still fit an int.
    return data.size() < qsizetype(1) << 30;
}

}  // namespace

// The old bytes are wiped before the move replaces them, since afterwards nothing here could reach
// them. Without the self-check, assigning an object to itself would wipe the value it should keep.
SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        wipe(m_bytes);
        m_bytes = std::move(other.m_bytes);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    wipe(m_bytes);
}

// Covers the UTF-8 copy made here; the QString remains the caller's.
SecretBytes utf8(const QString& password)
{
    return SecretBytes(password.toUtf8());
}

QByteArray sha256(const QByteArray& data)
{
    if (!ready())
        throw std::runtime_error("no libcrypto");
    // A SHA-256 digest is 32 bytes, and EVP_Digest writes into the buffer without being told its
    // size.
    QByteArray out(32, '\0');
    unsigned int length = 0;
    crypto().digest(data.constData(), size_t(data.size()), bytes(out), &length, crypto().sha256(), nullptr);
    return out;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (!ready() || crypto().rand_bytes(bytes(out), count) != 1)
        throw std::runtime_error("no random bytes");  // never a backup with a predictable key
    return out;
}

std::optional<SecretBytes> pbkdf2(Hash hash, const QByteArray& password, const QByteArray& salt, qint64 iterations,
                                  int length)
{
    // The count is tested as 64 bits before it is narrowed to int: 4294967297 would otherwise
    // become 1 and derive a key from a single round. maxKdfPasses plays no part here, as PBKDF2
    // counts are ordinarily far above it.
    if (!ready() || iterations < 1 || iterations > std::numeric_limits<int>::max() || !fits(password) || !fits(salt))
        return std::nullopt;
    QByteArray out(length, '\0');
    if (crypto().pbkdf2_hmac(password.constData(), int(password.size()), bytes(salt), int(salt.size()), int(iterations),
                          digest(hash), length, bytes(out)) != 1) {
        wipe(out);
        return std::nullopt;
    }
    return SecretBytes(std::move(out));
}

std::optional<SecretBytes> scrypt(const QByteArray& password, const QByteArray& salt, quint64 n, quint64 r, quint64 p,
                                  int length)
{
    // n and r are bounded through the memory limit passed to the library: scrypt needs about 128 *
    // n * r bytes, so n = 32768 with r = 8 takes 32 MiB. p mainly multiplies the time, which that
    // limit would not catch, so it has its own cap.
    if (!ready() || p > maxKdfPasses)
        return std::nullopt;
    QByteArray out(length, '\0');
    if (crypto().pbe_scrypt(password.constData(), size_t(password.size()), bytes(salt), size_t(salt.size()), n, r, p,
                       maxKdfMemory, bytes(out), size_t(length)) != 1) {
        wipe(out);
        return std::nullopt;
    }
    return SecretBytes(std::move(out));
}

std::optional<SecretBytes> argon2id(const QByteArray& password, const QByteArray& salt, quint32 iterations,
                                    quint32 memoryKiB, quint32 parallelism, int length)
{
    // Widened before multiplying: 4194304 KiB times 1024 is 2^32, which would wrap to 0 in 32 bits
    // and pass. The largest value accepted is 1048576 KiB, exactly maxKdfMemory.
    if (!ready() || !fits(password) || !fits(salt) || quint64(memoryKiB) * 1024 > maxKdfMemory
        || iterations > maxKdfPasses)
        return std::nullopt;
    QByteArray out(length, '\0');
    // Zeroed, so the optional secret, associated data and allocator callbacks stay unset.
    argon2_context context{};
    context.out = bytes(out);
    context.outlen = uint32_t(length);
    // The struct's fields are not const, but the default flags do not ask the library to clear the
    // password, so the caller's bytes are left as they were.
    context.pwd = const_cast<uint8_t*>(bytes(password));
    context.pwdlen = uint32_t(password.size());
    context.salt = const_cast<uint8_t*>(bytes(salt));
    context.saltlen = uint32_t(salt.size());
    context.t_cost = iterations;
    context.m_cost = memoryKiB;
    // The lane count enters the hash and must match the file; the thread count affects speed and
    // not the result.
    context.lanes = parallelism;
    context.threads = parallelism;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    if (crypto().argon2(&context, Argon2_id) != ARGON2_OK) {
        wipe(out);
        return std::nullopt;
    }
    return SecretBytes(std::move(out));
}

std::optional<SecretBytes> sodiumPwhash(const QByteArray& password, const QByteArray& salt, quint64 opsLimit,
                                        quint64 memLimitBytes, int length)
{
    // crypto_pwhash takes the salt as a bare pointer, so a shorter one would be read past its end.
    // The memory limit is in bytes here, unlike argon2id()'s KiB, and is capped before the cast to
    // size_t.
    if (!ready() || salt.size() != crypto_pwhash_SALTBYTES || opsLimit < crypto_pwhash_OPSLIMIT_MIN
        || opsLimit > maxKdfPasses || memLimitBytes < crypto_pwhash_MEMLIMIT_MIN || memLimitBytes > maxKdfMemory)
        return std::nullopt;
    QByteArray out(length, '\0');
    // The algorithm is named outright, so the derived key does not depend on which one libsodium
    // takes as its default.
    if (crypto().pwhash(bytes(out), size_t(length), password.constData(), size_t(password.size()), bytes(salt),
                      opsLimit, size_t(memLimitBytes), crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        wipe(out);
        return std::nullopt;
    }
    return SecretBytes(std::move(out));
}

std::optional<SecretBytes> aesGcmDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& ciphertext,
                                         const QByteArray& tag, const QByteArray& aad)
{
    const EVP_CIPHER* cipher = aes(key.size(), "gcm");
    // The tag must be 16 bytes because the control call below reads that many from it. The iv may
    // have any length but zero.
    if (!cipher || iv.isEmpty() || tag.size() != 16 || !fits(ciphertext) || !fits(aad))
        return std::nullopt;
    CipherContext context(crypto().cipher_ctx_new());
    QByteArray out(ciphertext.size() + 16, '\0');
    int length = 0;
    int finalLength = 0;
    // The order is fixed: choose the cipher, set the iv length, then give key and iv, which are
    // read by that length. Additional data goes in before the ciphertext, with no output buffer.
    // The tag must be set before the final call, which is where it is checked. The ciphertext's
    // update overwrites length, so the additional data does not count towards the output.
    const bool ok = context && crypto().decrypt_init(context.get(), cipher, nullptr, nullptr, nullptr) == 1
        && crypto().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1
        && crypto().decrypt_init(context.get(), nullptr, nullptr, bytes(key), bytes(iv)) == 1
        && (aad.isEmpty() || crypto().decrypt_update(context.get(), nullptr, &length, bytes(aad), int(aad.size())) == 1)
        && crypto().decrypt_update(context.get(), bytes(out), &length, bytes(ciphertext), int(ciphertext.size())) == 1
        && crypto().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, 16,
                               const_cast<char*>(tag.constData())) == 1
        && crypto().decrypt_final(context.get(), bytes(out) + length, &finalLength) == 1;
    // By now the update may have written plaintext whose tag did not match; it is wiped and not
    // returned.
    if (!ok) {
        wipe(out);
        return std::nullopt;
    }
    out.truncate(length + finalLength);
    return SecretBytes(std::move(out));
}

std::pair<QByteArray, QByteArray> aesGcmEncrypt(const QByteArray& key, const QByteArray& iv,
                                                const QByteArray& plaintext, const QByteArray& aad)
{
    // The caller must supply an iv not used before with this key, as GCM depends on that.
    const EVP_CIPHER* cipher = aes(key.size(), "gcm");
    Q_ASSERT(fits(plaintext));
    if (!cipher)
        throw std::runtime_error("AES-GCM refused its key");
    CipherContext context(crypto().cipher_ctx_new());
    QByteArray out(plaintext.size() + 16, '\0');
    QByteArray tag(16, '\0');
    int length = 0;
    int finalLength = 0;
    // Same order as decryption, except that the tag is read after the final call, since it does
    // not exist until then.
    const bool ok = context && crypto().encrypt_init(context.get(), cipher, nullptr, nullptr, nullptr) == 1
        && crypto().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1
        && crypto().encrypt_init(context.get(), nullptr, nullptr, bytes(key), bytes(iv)) == 1
        && (aad.isEmpty() || crypto().encrypt_update(context.get(), nullptr, &length, bytes(aad), int(aad.size())) == 1)
        && crypto().encrypt_update(context.get(), bytes(out), &length, bytes(plaintext), int(plaintext.size())) == 1
        && crypto().encrypt_final(context.get(), bytes(out) + length, &finalLength) == 1
        && crypto().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    if (!ok)
        throw std::runtime_error("AES-GCM refused its key");
    out.truncate(length + finalLength);
    return {out, tag};
}

std::optional<SecretBytes> aesCbcDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& ciphertext)
{
    const EVP_CIPHER* cipher = aes(key.size(), "cbc");
    // PKCS#7 adds at least one byte of padding, so even an empty plaintext takes a full block, and
    // the length is a multiple of 16.
    if (!cipher || iv.size() != 16 || ciphertext.isEmpty() || ciphertext.size() % 16 != 0 || !fits(ciphertext))
        return std::nullopt;
    CipherContext context(crypto().cipher_ctx_new());
    QByteArray out(ciphertext.size() + 16, '\0');
    int length = 0;
    int finalLength = 0;
    // For 20 bytes of plaintext in 32 of ciphertext, the update gives 16 and holds back the last
    // block, and the final call strips 12 bytes of padding and gives 4. CBC has no tag: a wrong
    // key is noticed by its padding alone and can by chance yield bytes, so a result does not
    // prove the key.
    const bool ok = context && crypto().decrypt_init(context.get(), cipher, nullptr, bytes(key), bytes(iv)) == 1
        && crypto().decrypt_update(context.get(), bytes(out), &length, bytes(ciphertext), int(ciphertext.size())) == 1
        && crypto().decrypt_final(context.get(), bytes(out) + length, &finalLength) == 1;
    if (!ok) {
        wipe(out);
        return std::nullopt;
    }
    out.truncate(length + finalLength);
    return SecretBytes(std::move(out));
}

// secretstreamPullOne() casts libsodium's tag byte straight to StreamTag, which holds as long as
// these values agree.
static_assert(quint8(StreamTag::message) == crypto_secretstream_xchacha20poly1305_TAG_MESSAGE
              && quint8(StreamTag::push) == crypto_secretstream_xchacha20poly1305_TAG_PUSH
              && quint8(StreamTag::rekey) == crypto_secretstream_xchacha20poly1305_TAG_REKEY
              && quint8(StreamTag::final) == crypto_secretstream_xchacha20poly1305_TAG_FINAL);

std::optional<StreamMessage> secretstreamPullOne(const QByteArray& key, const QByteArray& header,
                                                 const QByteArray& ciphertext)
{
    // Key and header go in as bare pointers, so their sizes must be exact. A ciphertext shorter
    // than the overhead would make the output size below negative.
    if (!ready() || key.size() != crypto_secretstream_xchacha20poly1305_KEYBYTES
        || header.size() != crypto_secretstream_xchacha20poly1305_HEADERBYTES
        || ciphertext.size() < qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES) || !fits(ciphertext))
        return std::nullopt;
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto().secretstream_init_pull(&state, bytes(header), bytes(key)) != 0)
        return std::nullopt;
    // Each message carries 17 bytes of overhead, so 117 bytes of ciphertext give 100 of plaintext.
    QByteArray out(ciphertext.size() - qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES), '\0');
    unsigned long long length = 0;
    unsigned char tag = 0;
    const bool ok = crypto().secretstream_pull(&state, bytes(out), &length, &tag, bytes(ciphertext),
                                                               size_t(ciphertext.size()), nullptr, 0)
        == 0;
    // The state holds key material, so it is cleared before the result is looked at, on success
    // and failure alike.
    crypto().memzero(&state, sizeof state);
    if (!ok) {
        wipe(out);
        return std::nullopt;
    }
    out.truncate(qsizetype(length));
    return StreamMessage{SecretBytes(std::move(out)), StreamTag(tag)};
}

}  // namespace KeldrinCore::BackupCrypto
