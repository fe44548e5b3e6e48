/*
 * Encrypts and decrypts secrets with the current user's DPAPI key. protect and unprotect point a
 * DATA_BLOB at the caller's bytes, reject anything over half the DWORD range, and pass the
 * system-allocated result to takeBlob. takeBlob copies that result into a std::string and frees it
 * with LocalFree, wiping it first only for decrypted output.
 */
#include "platform/windows/secret_protector_windows.h"

#include "platform/windows/win_text.h"

#include <windows.h>
// The headers below build on the declarations of <windows.h>.
#include <dpapi.h>
#include <limits>

namespace ks::platform::windows_impl {

namespace {

// The plain bytes are wiped before the system's buffer goes back, so a secret does not
// linger in freed memory.
std::string takeBlob(DATA_BLOB& blob, bool wipe) {
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    if (wipe)
        SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    // Cleared so that the freed pointer cannot be used or freed a second time through this blob.
    blob = {};
    return bytes;
}

bool tooLarge(std::string_view bytes) {
    // The limit is 4294967295 / 2 = 2147483647 bytes, about 2 GiB; larger input is refused before
    // any cast to DWORD.
    return bytes.size() > std::numeric_limits<DWORD>::max() / 2;
}

} // namespace

SecretResult SecretProtectorWindows::protect(std::string_view plain) {
    if (tooLarge(plain))
        return {false, {}, "secret is too large to protect"};
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return {false, {}, errorText("CryptProtectData failed", GetLastError())};
    // Protected output is not secret, so it is freed without wiping.
    return {true, takeBlob(out, false), {}};
}

SecretResult SecretProtectorWindows::unprotect(std::string_view protectedBytes) {
    if (protectedBytes.empty())
        return {false, {}, "no protected bytes to unprotect"};
    if (tooLarge(protectedBytes))
        return {false, {}, "protected bytes are too large"};
    DATA_BLOB in{static_cast<DWORD>(protectedBytes.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(protectedBytes.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return {false,
                {},
                errorText("CryptUnprotectData failed (altered, or protected for another user)",
                          GetLastError())};
    return {true, takeBlob(out, true), {}};
}

} // namespace ks::platform::windows_impl
