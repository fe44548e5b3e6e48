#pragma once

// UTF-8 (the seam's text) to UTF-16 (what the wide Win32 calls take) and back, and readable
// texts for system error codes.

#include <string>
#include <string_view>

namespace ks::platform::windows_impl {

// Invalid sequences become U+FFFD rather than failing, so a bad path still reaches the system
// and fails there with a clear error instead of silently turning into an empty string.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// "<what>: <system message> (<code>)", the message in the system's language.
std::string errorText(std::string_view what, unsigned long code);

} // namespace ks::platform::windows_impl
