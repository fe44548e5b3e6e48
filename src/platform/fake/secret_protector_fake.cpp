/*
 * Reversible scrambling for tests: protect puts a marker byte before the input XORed byte by byte
 * with a fixed mask. Unprotect checks the marker and XORs again, since the same mask applied twice
 * restores each byte.
 */
#include "platform/fake/secret_protector_fake.h"

namespace ks::platform {

namespace {
constexpr char kMarker = '\xF7';
constexpr char kMask = '\x5A';

std::string scramble(std::string_view in) {
    std::string out(in);
    for (char& c : out)
        c = static_cast<char>(c ^ kMask);
    return out;
}
} // namespace

SecretResult FakeSecretProtector::protect(std::string_view plain) {
    ++protectCalls;
    if (!protectError.empty())
        return {false, {}, protectError};
    return {true, kMarker + scramble(plain), {}};
}

SecretResult FakeSecretProtector::unprotect(std::string_view protectedBytes) {
    ++unprotectCalls;
    if (!unprotectError.empty())
        return {false, {}, unprotectError};
    // An empty input, or one without the leading marker, was not made by protect, so it fails
    // before any unscrambling.
    if (protectedBytes.empty() || protectedBytes[0] != kMarker)
        return {false, {}, "not protected by the fake protector"};
    return {true, scramble(protectedBytes.substr(1)), {}};
}

} // namespace ks::platform
