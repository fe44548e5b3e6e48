/*
 * Tests that capsuleEnvironmentBlock copies a Windows environment block, removes every earlier
 * KESTROVA_CAPSULE entry and adds KESTROVA_CAPSULE=1 as the last entry. The cases show that the
 * name matches in any letter case and only as a whole name, that drive entries starting with '='
 * stay, and that a null block gives the same result as an empty one.
 */
#include "platform/windows/capsule_environment.h"

#include <doctest.h>
#include <vector>

using namespace ks::platform::windows_impl;

namespace {

// Builds a Windows environment block in which each entry ends with a NUL and one more NUL closes
// the list, so {"A=1"} becomes "A=1\0\0" and an empty list becomes a single "\0".
std::wstring block(const std::vector<std::wstring>& entries) {
    std::wstring out;
    for (const auto& e : entries)
        out += e + L'\0';
    return out + L'\0';
}

} // namespace

TEST_CASE("capsule environment: the role switch replaces any earlier one, the rest stays") {
    struct Case {
        const char* name;
        std::vector<std::wstring> host;
        std::vector<std::wstring> capsule;
    };
    const std::vector<Case> cases = {
        {"plain",
         {L"PATH=C:\\Windows", L"TEMP=C:\\t"},
         {L"PATH=C:\\Windows", L"TEMP=C:\\t", L"KESTROVA_CAPSULE=1"}},
        {"earlier value dropped", {L"KESTROVA_CAPSULE=0", L"A=1"}, {L"A=1", L"KESTROVA_CAPSULE=1"}},
        {"empty value dropped", {L"KESTROVA_CAPSULE=", L"A=1"}, {L"A=1", L"KESTROVA_CAPSULE=1"}},
        {"other spelling dropped", {L"Kestrova_Capsule=x"}, {L"KESTROVA_CAPSULE=1"}},
        {"longer names stay",
         {L"KESTROVA_CAPSULE_X=1", L"KESTROVA_BRIDGE_DIR=C:\\b"},
         {L"KESTROVA_CAPSULE_X=1", L"KESTROVA_BRIDGE_DIR=C:\\b", L"KESTROVA_CAPSULE=1"}},
        {"drive entries stay", {L"=C:=C:\\work"}, {L"=C:=C:\\work", L"KESTROVA_CAPSULE=1"}},
        {"empty host", {}, {L"KESTROVA_CAPSULE=1"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        const std::wstring host = block(c.host);
        CHECK(capsuleEnvironmentBlock(host.c_str()) == block(c.capsule));
    }
    CHECK(capsuleEnvironmentBlock(nullptr) == block({L"KESTROVA_CAPSULE=1"}));
}
