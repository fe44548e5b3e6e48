#pragma once

#include "platform/secret_protector.h"

namespace ks::platform::windows_impl {

// DPAPI for the current user: no description, no extra entropy, no prompt. The system
// signs what it returns, so altered or truncated bytes fail to unprotect instead of giving
// back different plain bytes.
class SecretProtectorWindows final : public SecretProtector {
public:
    SecretResult protect(std::string_view plain) override;
    SecretResult unprotect(std::string_view protectedBytes) override;
};

} // namespace ks::platform::windows_impl
