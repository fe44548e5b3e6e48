#pragma once

#include <array>
#include <chrono>
#include <string>

namespace ks::platform {

// The per-user master key of the secret store, kept in the freedesktop Secret Service (the
// user's keyring) under a fixed schema, so it is unlocked with the user's session and never
// lies beside the data it protects.
class MasterKeyStore {
public:
    static constexpr std::size_t kKeySize = 32;
    using Key = std::array<unsigned char, kKeySize>;
    enum class Status { Found, Missing, Failed };

    // keyName tells master keys apart within one keyring; timeout bounds every call to the
    // service, including an unlock prompt the keyring may show.
    MasterKeyStore(std::string keyName, std::chrono::milliseconds timeout);

    // Found fills key. Missing: the service holds no key by that name (and create was false).
    // With create, a missing key is made from the system's random source and stored first.
    // Failed sets error; the key never appears in it.
    Status load(Key& key, bool create, std::string& error);

private:
    Status _lookup(Key& key, std::string& error);
    bool _store(const Key& key, std::string& error);

    std::string _keyName;
    std::chrono::milliseconds _timeout;
};

} // namespace ks::platform
