/*
 * Encrypts and decrypts short secrets with AES-256-GCM under a master key that MasterKeyStore
 * loads from, or on protect may create in, the Secret Service. protect and unprotect first check
 * sizes, then take the mutex, then get the key through _ensureKey, which loads it once and caches
 * it. They then hand off to seal or unseal, which write or parse the version, nonce, ciphertext
 * and tag layout in place. Failures come back as a SecretResult carrying only a message. The
 * cached key is wiped when the protector is destroyed.
 */
#include "platform/linux/secret_protector_linux.h"

#include <climits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace ks::platform {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Version byte plus nonce: 1 + 12 = 13 bytes in front of the ciphertext.
constexpr std::size_t kHeaderSize = 1 + LinuxSecretProtector::kNonceSize;
constexpr std::size_t kMaxValueSize = 1 << 20; // API keys are short; this bounds int casts

// Views string storage as the unsigned bytes OpenSSL takes; the non-const overload lets seal and
// unseal write into their output in place.
const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// version | nonce | AES-256-GCM(plain) | tag, the version byte as associated data.
bool seal(const MasterKeyStore::Key& key, std::string_view plain, std::string& out) {
    // Sized up front and filled in place: a 5-byte value gives 13 + 5 + 16 = 34 bytes.
    out.assign(kHeaderSize + plain.size() + LinuxSecretProtector::kTagSize, '\0');
    out[0] = static_cast<char>(LinuxSecretProtector::kFormatVersion);
    unsigned char* nonce = bytes(out) + 1;
    // A fresh random nonce for each value, since GCM must not reuse one under the same key; a
    // failed draw aborts the seal.
    if (RAND_bytes(nonce, LinuxSecretProtector::kNonceSize) != 1)
        return false;
    // The context is freed by the unique_ptr on every return path.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    unsigned char* cipherText = bytes(out) + kHeaderSize;
    // Each step runs only if the previous one succeeded: cipher, 12-byte IV length, key and nonce,
    // then an update with null output that feeds the version byte as associated data, then the
    // plaintext, the final block, and the 16-byte tag written right after the ciphertext.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, LinuxSecretProtector::kNonceSize,
                            nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(out), 1) == 1 &&
        EVP_EncryptUpdate(ctx.get(), cipherText, &length, bytes(plain),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), cipherText + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, LinuxSecretProtector::kTagSize,
                            cipherText + plain.size()) == 1;
    // GCM adds no padding, so the two produced lengths must add up to exactly the plaintext size.
    return ok && static_cast<std::size_t>(length + finalLength) == plain.size();
}

// Expects at least kHeaderSize + kTagSize bytes, which unprotect checks before calling, so the
// size subtraction below cannot wrap.
bool unseal(const MasterKeyStore::Key& key, std::string_view sealed, std::string& plain) {
    // For example, a 34-byte sealed value gives 34 - 13 - 16 = 5 plaintext bytes.
    const std::size_t size = sealed.size() - kHeaderSize - LinuxSecretProtector::kTagSize;
    const unsigned char* nonce = bytes(sealed) + 1;
    const unsigned char* cipherText = bytes(sealed) + kHeaderSize;
    // The last 16 bytes are the tag, copied into a writable buffer for the tag control call.
    std::string tag(sealed.substr(kHeaderSize + size));
    plain.assign(size, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    // Mirrors seal, including authenticating the version byte as associated data; DecryptFinal
    // fails when the tag does not match, which is what catches altered bytes or a different key.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, LinuxSecretProtector::kNonceSize,
                            nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(sealed), 1) == 1 &&
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, cipherText, static_cast<int>(size)) ==
            1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, LinuxSecretProtector::kTagSize,
                            tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + length, &finalLength) == 1;
    // Bytes decrypted before a failed check are wiped and dropped, so unauthenticated plaintext
    // never reaches the caller.
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        plain.clear();
    }
    return ok;
}

// Builds a failed result that carries only the message.
SecretResult failure(std::string error) {
    SecretResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

// The store gets the key name and the time limit for its Secret Service calls; no key is loaded
// until the first protect or unprotect.
LinuxSecretProtector::LinuxSecretProtector(std::string keyName, std::chrono::milliseconds timeout)
    : _store(std::move(keyName), timeout) {}

// Wipes the key buffer whether or not a key was ever loaded.
LinuxSecretProtector::~LinuxSecretProtector() {
    OPENSSL_cleanse(_key.data(), _key.size());
}

// Loads the key at most once and then reuses the cache; create decides whether the store may make
// a key when none exists. Callers hold _mutex.
bool LinuxSecretProtector::_ensureKey(bool create, std::string& error) {
    if (_haveKey)
        return true;
    switch (_store.load(_key, create, error)) {
    case MasterKeyStore::Status::Found:
        _haveKey = true;
        return true;
    case MasterKeyStore::Status::Missing:
        error = "the Secret Service holds no master key; the value was protected for another "
                "user or keyring";
        return false;
    // On Failed, error keeps whatever the store wrote into it.
    case MasterKeyStore::Status::Failed:
        return false;
    }
    // Reached only for a status outside the three handled ones, which counts as failure.
    return false;
}

SecretResult LinuxSecretProtector::protect(std::string_view plain) {
    // The size check happens before locking or any key store access.
    if (plain.size() > kMaxValueSize)
        return failure("the value is too long");
    // The lock serialises key loading and every use of the cached key across threads.
    std::lock_guard lock(_mutex);
    std::string error;
    // create is true here, so the first protect may make the master key.
    if (!_ensureKey(true, error))
        return failure(error);
    SecretResult result;
    if (!seal(_key, plain, result.bytes))
        return failure("encryption failed");
    result.ok = true;
    return result;
}

SecretResult LinuxSecretProtector::unprotect(std::string_view protectedBytes) {
    // The shape is checked first: a malformed value needs no trip to the Secret Service.
    if (protectedBytes.size() < kHeaderSize + kTagSize)
        return failure("the protected data is too short");
    // Any other first byte is rejected with its value, for example 'unknown protected data version
    // 2'.
    if (static_cast<unsigned char>(protectedBytes[0]) != kFormatVersion)
        return failure("unknown protected data version " +
                       std::to_string(static_cast<unsigned char>(protectedBytes[0])));
    // The same ceiling as protect: 1 MiB of value plus 29 bytes of header and tag.
    if (protectedBytes.size() > kMaxValueSize + kHeaderSize + kTagSize)
        return failure("the protected data is too long");
    std::lock_guard lock(_mutex);
    std::string error;
    // create is false, so decrypting never makes a new master key.
    if (!_ensureKey(false, error))
        return failure(error);
    SecretResult result;
    // A tag mismatch cannot tell tampering from a different key, so one message covers both.
    if (!unseal(_key, protectedBytes, result.bytes))
        return failure("the data was altered or protected under another master key");
    result.ok = true;
    return result;
}

// Uses the default key name "master" and a 30-second timeout.
std::unique_ptr<SecretProtector> createSecretProtector() {
    return std::make_unique<LinuxSecretProtector>();
}

} // namespace ks::platform
