/*
 * Checks the Windows secret protector: sealed bytes never contain the plain text and open back to
 * exactly the same bytes. Altered, truncated or foreign input must either be refused with an error
 * that never contains the secret or, for some altered header bytes, give back the original. Each
 * case seals with protect and opens with unprotect.
 */
#include "platform/windows/secret_protector_windows.h"

#include <doctest.h>
#include <vector>

using namespace ks::platform::windows_impl;

TEST_CASE("secret protector: round trip of texts and bytes") {
    SecretProtectorWindows protector;
    // ASCII text, multi-byte UTF-8, and embedded NUL and 0xff bytes (built with an explicit length
    // of 4 so the NUL survives), plus 5000 bytes.
    for (const std::string& plain : {std::string("sk-test-1234567890"), std::string("密钥 ключ"),
                                     std::string("a\0b\xff", 4), std::string(5000, 'k')}) {
        const auto sealed = protector.protect(plain);
        REQUIRE_MESSAGE(sealed.ok, sealed.error);
        CHECK(sealed.bytes.find(plain) == std::string::npos);
        const auto opened = protector.unprotect(sealed.bytes);
        REQUIRE_MESSAGE(opened.ok, opened.error);
        CHECK(opened.bytes == plain);
    }
}

TEST_CASE("secret protector: altered bytes never yield a different secret") {
    SecretProtectorWindows protector;
    const std::string plain = "sk-live-abcdef";
    const auto sealed = protector.protect(plain);
    REQUIRE(sealed.ok);
    // Some header bytes may be ignored by the system, but every change must either fail or
    // give back the original; the signature at the end always counts.
    std::size_t refused = 0;
    for (std::size_t i = 0; i < sealed.bytes.size(); ++i) {
        std::string altered = sealed.bytes;
        // Flips the lowest bit of a single byte in each round, so every position is tried once.
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        const auto opened = protector.unprotect(altered);
        CAPTURE(i);
        if (opened.ok)
            CHECK(opened.bytes == plain);
        else
            ++refused;
    }
    // More than half of the positions must be refused; for 200 sealed bytes that means at least
    // 101.
    CHECK(refused > sealed.bytes.size() / 2);

    std::string lastByte = sealed.bytes;
    // Flipping the top bit of the last byte must always be refused.
    lastByte.back() = static_cast<char>(lastByte.back() ^ 0x80);
    CHECK_FALSE(protector.unprotect(lastByte).ok);
}

TEST_CASE("secret protector: bad input gives a clear error that never carries the secret") {
    SecretProtectorWindows protector;
    const std::string plain = "sk-very-secret";
    const auto sealed = protector.protect(plain);
    REQUIRE(sealed.ok);
    const std::vector<std::string> bad = {"", "not protected at all",
                                          sealed.bytes.substr(0, sealed.bytes.size() - 1),
                                          sealed.bytes.substr(0, 20)};
    for (const auto& input : bad) {
        // Only the size is captured, so a failure report never prints the input bytes.
        CAPTURE(input.size());
        const auto opened = protector.unprotect(input);
        CHECK_FALSE(opened.ok);
        CHECK(opened.bytes.empty());
        CHECK_FALSE(opened.error.empty());
        CHECK(opened.error.find(plain) == std::string::npos);
    }
}
