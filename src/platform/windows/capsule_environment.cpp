/*
 * Builds the capsule's environment block from the host's block. Each host entry is copied in
 * order, except role entries. The role entry with value 1 is appended last, so the child sees
 * exactly one.
 */
#include "platform/windows/capsule_environment.h"

#include <cwchar>
#include <cwctype>
#include <string_view>

namespace ks::platform::windows_impl {

namespace {

constexpr std::wstring_view kRolePrefix = L"KESTROVA_CAPSULE=";

// Matches the name together with its '='. Only the entry side is case-folded, since the prefix is
// already upper case. So "Kestrova_Capsule=0" matches, while "KESTROVA_CAPSULEX=1" does not.
bool isRoleEntry(std::wstring_view entry) {
    if (entry.size() < kRolePrefix.size())
        return false;
    for (std::size_t i = 0; i < kRolePrefix.size(); ++i)
        if (std::towupper(entry[i]) != kRolePrefix[i])
            return false;
    return true;
}

} // namespace

std::wstring capsuleEnvironmentBlock(const wchar_t* hostBlock) {
    std::wstring block;
    // A null or empty host block skips the loop, leaving just KESTROVA_CAPSULE=1 and the two
    // closing NULs.
    for (const wchar_t* entry = hostBlock; entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        if (isRoleEntry(text))
            continue;
        block.append(text);
        block.push_back(L'\0');
    }
    block.append(L"KESTROVA_CAPSULE=1");
    block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

} // namespace ks::platform::windows_impl
