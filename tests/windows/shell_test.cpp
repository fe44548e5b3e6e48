/*
 * Tests the Windows shell helper's openPath, revealPath and launchApp. Each reports through a
 * callback that must run later from this thread's message loop and never inside the call itself,
 * so results are awaited with pumpUntil. The launch test starts this test program, whose helper
 * mode writes a marker file named by an environment variable.
 */
#include "platform/windows/shell_windows.h"
#include "platform/windows/win_text.h"
#include "test_support.h"

#include <doctest.h>
#include <optional>
#include <vector>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

std::string tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return narrow(buffer);
}

std::string selfExe() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return narrow(buffer);
}

} // namespace

TEST_CASE("shell: missing paths fail with a clear error, reported later") {
    ShellWindows shell;
    const std::string missing = tempFolder() + uniqueName("no_such_file") + ".txt";
    std::vector<std::string> errors;
    auto collect = [&](const ShellResult& r) {
        CHECK_FALSE(r.ok);
        errors.push_back(r.error);
    };
    shell.openPath(missing, collect);
    shell.revealPath(missing, collect);
    shell.launchApp(missing, collect);
    shell.openPath("", collect);
    // Checked right after the calls, before any messages are pumped.
    CHECK(errors.empty()); // never inside the call
    // Four calls give four errors; the message for the empty path is not compared.
    REQUIRE(pumpUntil([&] { return errors.size() == 4; }));
    CHECK(errors[0] == "no such file or folder: " + missing);
    CHECK(errors[1] == "no such file or folder: " + missing);
    // launchApp words its error differently from open and reveal.
    CHECK(errors[2] == "no such program: " + missing);
}

TEST_CASE("shell: launchApp starts the program") {
    // The test program itself, told through its environment to leave a marker and end.
    const std::string marker = tempFolder() + uniqueName("kestrova_launch") + ".txt";
    SetEnvironmentVariableW(L"KESTROVA_WINTEST_MARKER", widen(marker).c_str());
    ShellWindows shell;
    std::optional<ShellResult> result;
    shell.launchApp(selfExe(), [&](const ShellResult& r) { result = r; });
    // Cleared once launchApp returns.
    SetEnvironmentVariableW(L"KESTROVA_WINTEST_MARKER", nullptr);
    REQUIRE(pumpUntil([&] { return result.has_value(); }));
    CHECK_MESSAGE(result->ok, result->error);
    const std::wstring wideMarker = widen(marker);
    CHECK(pumpUntil(
        [&] { return GetFileAttributesW(wideMarker.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    // Removes the marker so the temp folder does not fill up over many runs.
    DeleteFileW(wideMarker.c_str());
}
