#pragma once

#include "platform/linux/master_key_store_linux.h"
#include "platform/secret_protector.h"

#include <chrono>
#include <mutex>

namespace ks::platform {

// AES-256-GCM under the user's master key from the Secret Service. Protected bytes:
//   version (1 byte) | nonce (12 bytes, random per value) | ciphertext | tag (16 bytes)
// with the version byte authenticated too, so the format can change without ambiguity.
// The master key is made on the first protect; unprotect never makes one.
class LinuxSecretProtector final : public SecretProtector {
public:
    static constexpr unsigned char kFormatVersion = 1;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;

    explicit LinuxSecretProtector(std::string keyName = "master",
                                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~LinuxSecretProtector() override;

    SecretResult protect(std::string_view plain) override;
    SecretResult unprotect(std::string_view protectedBytes) override;

private:
    bool _ensureKey(bool create, std::string& error);

    MasterKeyStore _store;
    std::mutex _mutex;
    MasterKeyStore::Key _key{};
    bool _haveKey = false;
};

} // namespace ks::platform
