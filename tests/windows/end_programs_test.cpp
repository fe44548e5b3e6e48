/*
 * Tests endProgramsNamed by copying this test program under unique names and ending the copies by
 * name. Each copy is placed in the temporary folder and started with "--child sleep", so it keeps
 * running until something ends it. A second copy under another name, and the test process itself,
 * must keep running. The process and thread handles go into a Child, which the test_support
 * helpers wait on.
 */
#include "platform/end_programs.h"
#include "platform/windows/win_text.h"
#include "test_support.h"

#include <doctest.h>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

std::wstring selfExe() {
    wchar_t buffer[MAX_PATH + 1] = {};
    // The buffer holds MAX_PATH + 1 zeroed characters but only MAX_PATH is passed, so the last
    // character always stays a terminator.
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return buffer;
}

std::wstring tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return buffer;
}

// A copy of this program under another name, started in helper mode.
struct Named {
    std::wstring path;
    Child child;
};

Named startCopy(const std::string& name) {
    Named named;
    // GetTempPathW returns its path with a trailing backslash, so the file name is appended
    // directly.
    named.path = tempFolder() + widen(name);
    REQUIRE(CopyFileW(selfExe().c_str(), named.path.c_str(), FALSE));
    const std::wstring command = L"\"" + named.path + L"\" --child sleep";
    // CreateProcessW may write into its command line, so it gets a writable copy rather than a
    // constant string.
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    REQUIRE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &info));
    named.child.process.reset(info.hProcess);
    named.child.thread.reset(info.hThread);
    named.child.pid = info.dwProcessId;
    return named;
}

} // namespace

TEST_CASE("end programs: every program of that name ends, whatever the case; others stay") {
    const std::string name = uniqueName("ks_named") + ".exe";
    Named first = startCopy(name);
    Named other = startCopy(uniqueName("ks_other") + ".exe");
    // A wait of 0 checks only once; -1 means the copy is still running.
    CHECK(exitCodeWithin(first.child, 0) == -1);

    // The upper-case spelling checks that matching by name ignores letter case.
    std::string shouted = name;
    for (char& c : shouted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CHECK(endProgramsNamed(shouted));
    CHECK(exitCodeWithin(first.child, kPatienceMs) != -1);
    CHECK(exitCodeWithin(other.child, 0) == -1);
    CHECK(processAlive(GetCurrentProcessId()));

    // Cleanup: the other copy is ended directly so that its file can be deleted.
    TerminateProcess(other.child.process.get(), 0);
    exitCodeWithin(other.child, kPatienceMs);
    DeleteFileW(first.path.c_str());
    DeleteFileW(other.path.c_str());
    // An empty name ends nothing, and the call reports false.
    CHECK_FALSE(endProgramsNamed(""));
}
