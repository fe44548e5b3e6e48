#pragma once

// Protection of small secrets (API keys) for the current user: what comes out of protect() can
// be turned back only by unprotect() running for the same user. Qt-free like the rest of the
// seam; bytes travel in std::string.

#include <memory>
#include <string>
#include <string_view>

namespace ks::platform {

struct SecretResult {
    bool ok = false;
    std::string bytes; // the protected bytes (protect) or the plain bytes (unprotect)
    std::string error; // why it failed; never carries the secret itself
};

class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    virtual SecretResult protect(std::string_view plain) = 0;
    virtual SecretResult unprotect(std::string_view protectedBytes) = 0;
};

// The current platform's protector. Calls block the caller (at most a bounded time when the
// platform has to ask a service) and may come from any one thread at a time.
std::unique_ptr<SecretProtector> createSecretProtector();

} // namespace ks::platform
