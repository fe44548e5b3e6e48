#pragma once

#include "platform/secret_protector.h"

namespace ks::platform {

// A protector for tests that need no keyring: reversible scrambling behind a marker byte, with
// switches to make either direction fail. Not protection; never used by the product.
class FakeSecretProtector final : public SecretProtector {
public:
    SecretResult protect(std::string_view plain) override;
    SecretResult unprotect(std::string_view protectedBytes) override;

    std::string protectError;   // when set, protect fails with it
    std::string unprotectError; // when set, unprotect fails with it
    int protectCalls = 0;
    int unprotectCalls = 0;
};

} // namespace ks::platform
