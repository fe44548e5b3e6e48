// Console programs started for the outside file-search program's checks: command lines that
// arrive unchanged, output collected within a time limit, detached starts, and the host's
// answers about the system.
#include "platform/file_search_program.h"
#include "platform/windows/program_run.h"
#include "platform/windows/win_text.h"
#include "test_support.h"

#include <doctest.h>
#include <shellapi.h>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

// Full path of this running test program, used to start it again as a helper.
std::wstring selfExe() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return buffer;
}

std::string tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return narrow(buffer);
}

// Splits a command line with the system's own parser, so the test sees the arguments exactly as a
// started program would; if parsing fails, the vector is empty.
std::vector<std::wstring> parsedBack(const std::wstring& line) {
    int count = 0;
    wchar_t** parts = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out;
    for (int i = 0; parts && i < count; ++i)
        out.emplace_back(parts[i]);
    LocalFree(parts);
    return out;
}

} // namespace

TEST_CASE("program run: every argument reaches the program as it was given") {
    // Each entry is a quoting case: empty, spaces, embedded quotes, a trailing backslash that
    // would sit before a closing quote, backslashes before a quote, a tab and non-ASCII text.
    const std::vector<std::wstring> arguments{L"plain",
                                              L"",
                                              L"two words",
                                              L"IMAGENAME eq Everything.exe",
                                              L"say \"hi\"",
                                              L"C:\\Program Files\\",
                                              L"back\\\\\"slash",
                                              L"tab\there",
                                              L"青梭"};
    const std::wstring program = L"C:\\Program Files\\Tool\\tool.exe";
    const std::vector<std::wstring> back = parsedBack(commandLine(program, arguments));
    // One element more than given, because element 0 is the program path itself.
    REQUIRE(back.size() == arguments.size() + 1);
    CHECK(back[0] == program);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        CAPTURE(narrow(arguments[i]));
        CHECK(back[i + 1] == arguments[i]);
    }
    // An argument with no space, tab or quote is expected without quotes.
    CHECK(quoteArgument(L"/NH") == L"/NH");
}

TEST_CASE(
    "program run: bare names of system programs are the system's, never the current folder's") {
    // A bare system name is expected to become a full path (longer than 8 characters and
    // containing a backslash); unknown names and full paths come back as given.
    const std::wstring cmd = systemProgram(L"cmd");
    CHECK(cmd.size() > 8);
    CHECK(cmd.find(L'\\') != std::wstring::npos);
    CHECK(systemProgram(L"no-such-program-ks") == L"no-such-program-ks");
    CHECK(systemProgram(L"C:\\x\\where.exe") == L"C:\\x\\where.exe");
}

TEST_CASE("program run: output and exit code are collected") {
    // shellCommandLine wraps a command-interpreter builtin such as echo or exit; kPatienceMs
    // (20000 ms) only bounds the wait.
    RunResult echo = runCollecting(shellCommandLine(L"echo", {L"found", L"it"}), kPatienceMs);
    REQUIRE_MESSAGE(echo.started, echo.error);
    CHECK(echo.finished);
    CHECK(echo.exitCode == 0);
    CHECK(echo.output.find("found it") != std::string::npos);

    RunResult exits = runCollecting(shellCommandLine(L"exit", {L"3"}), kPatienceMs);
    CHECK(exits.finished);
    CHECK(exits.exitCode == 3);

    // A missing executable never starts, so started is false and the error begins with "cannot
    // start".
    RunResult missing = runCollecting(commandLine(L"C:\\no\\such\\program.exe", {}), kPatienceMs);
    CHECK_FALSE(missing.started);
    CHECK(missing.error.find("cannot start") == 0);
}

TEST_CASE("program run: a program that outlives the time limit is ended") {
    // In "awake" mode the helper prints one line and then sleeps forever, so the 1500 ms limit
    // always expires; the output read before that is still returned.
    RunResult slow = runCollecting(commandLine(selfExe(), {L"--child", L"awake"}), 1500);
    CHECK(slow.started);
    CHECK_FALSE(slow.finished);
    CHECK(slow.error.find("timed out") == 0);
    CHECK(slow.output.find("awake") != std::string::npos); // what came before the limit
}

TEST_CASE("program run: arguments the command interpreter would act on are refused") {
    // Each string holds a character the interpreter acts on (&, |, %, >, parentheses or quotes);
    // any one of them makes shellCommandLine return an empty line.
    for (const std::wstring bad :
         {L"a & calc", L"a | b", L"50%", L"x > y", L"(a)", L"say \"hi\""}) {
        CAPTURE(narrow(bad));
        CHECK(shellCommandLine(L"where", {bad}).empty());
    }
    // The program name is checked the same way as the arguments.
    CHECK(shellCommandLine(L"wh&ere", {}).empty());
    CHECK_FALSE(shellCommandLine(L"where", {L"Everything.exe"}).empty());

    auto host = createFileSearchProgramHost();
    // The host refuses such an argument before starting anything, and its error begins with
    // "refused".
    const auto refused = host->run("where", {"x & del y"}, true, 1000);
    CHECK_FALSE(refused.started);
    CHECK(refused.error.find("refused") == 0);
}

TEST_CASE("file-search program host: environment, own folder, files, detached start") {
    auto host = createFileSearchProgramHost();
    CHECK(host->supported());
    // A non-ASCII value checks the text conversion both ways; setting nullptr removes the
    // variable, which then reads as empty.
    SetEnvironmentVariableW(L"KS_TEST_VALUE", L"C:\\Program Files\\青梭");
    CHECK(host->environment("KS_TEST_VALUE") == "C:\\Program Files\\青梭");
    SetEnvironmentVariableW(L"KS_TEST_VALUE", nullptr);
    CHECK(host->environment("KS_TEST_VALUE").empty());

    const std::string self = narrow(selfExe());
    // applicationFolder is expected to be the executable's folder without a trailing backslash.
    CHECK(host->applicationFolder() + "\\" + self.substr(self.find_last_of('\\') + 1) == self);
    CHECK(host->fileExists(self));
    CHECK_FALSE(host->fileExists(host->applicationFolder()));
    CHECK_FALSE(host->fileExists(""));

    const auto ran = host->run("cmd", {"/c", "echo", "ok"}, false, kPatienceMs);
    CHECK(ran.finished);
    CHECK(ran.exitCode == 0);
    CHECK(ran.output.find("ok") != std::string::npos);

    // This program again, told through its environment to leave a marker and end.
    const std::string marker = tempFolder() + uniqueName("ks_detached") + ".txt";
    // runChildMode checks this variable before the arguments, so the child ignores "-startup",
    // writes the marker file and exits.
    SetEnvironmentVariableW(L"KESTROVA_WINTEST_MARKER", widen(marker).c_str());
    std::string error;
    const bool started = host->startDetached(self, {"-startup"}, &error);
    // Cleared as soon as the start call returns, so no later start in this run sees it.
    SetEnvironmentVariableW(L"KESTROVA_WINTEST_MARKER", nullptr);
    REQUIRE_MESSAGE(started, error);
    const std::wstring wideMarker = widen(marker);
    // A detached start returns without waiting, so the test pumps messages until the marker file
    // appears.
    CHECK(pumpUntil(
        [&] { return GetFileAttributesW(wideMarker.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    CHECK_FALSE(host->startDetached("C:\\no\\such\\program.exe", {}, &error));
    CHECK(error.find("cannot start") == 0);
}
