/*
 * Implements the test helpers: unique names, this executable restarted as a helper child with
 * optional captured output, waiting on and reading from that child, and pumping messages until a
 * condition holds. The same executable also serves as the child. runChildMode either writes a
 * marker file when KESTROVA_WINTEST_MARKER is set or picks a helper routine from the word after
 * "--child", and that routine's return value is the exit code the tests check.
 */
#include "test_support.h"

#include "platform/windows/capsule_pipe_client.h"
#include "platform/windows/child_process_guard_windows.h"
#include "platform/windows/single_instance_windows.h"
#include "platform/windows/win_text.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace ks::wintest {

using namespace platform::windows_impl;

std::string uniqueName(const std::string& prefix) {
    // The counter keeps names distinct within one process even when two calls fall in the same
    // tick.
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(GetTickCount64()) + "_" + std::to_string(++counter);
}

static std::wstring selfPath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        // When the path fills the buffer, n equals its size and the result may be cut off, so the
        // buffer doubles (260, then 520) and the call is made again.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

Child startSelf(const std::vector<std::string>& args, DWORD creationFlags, bool captureOutput) {
    // Every argument is wrapped in plain quotes without escaping, so helper arguments must not
    // contain quotes.
    std::wstring command = L"\"" + selfPath() + L"\" --child";
    for (const auto& arg : args)
        command += L" \"" + widen(arg) + L"\"";

    Child child;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    UniqueHandle writeEnd;
    if (captureOutput) {
        // The pipe is made inheritable so the child can take the write end as its standard output.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE readHandle = nullptr;
        HANDLE writeHandle = nullptr;
        if (CreatePipe(&readHandle, &writeHandle, &inherit, 0)) {
            child.output.reset(readHandle);
            // The parent's copy of the write end closes when writeEnd leaves scope on return;
            // without that, readLine would never see end of file after the child exits.
            writeEnd.reset(writeHandle);
            // The read end must stay in the parent only, otherwise the child would hold its own
            // pipe open.
            SetHandleInformation(readHandle, HANDLE_FLAG_INHERIT, 0);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = writeHandle;
            startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        }
    }
    PROCESS_INFORMATION info{};
    // Handles are inherited only when output is captured; when CreateProcessW fails, the Child
    // comes back with empty handles and pid 0.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, captureOutput ? TRUE : FALSE,
                       creationFlags, nullptr, nullptr, &startup, &info)) {
        child.process.reset(info.hProcess);
        child.thread.reset(info.hThread);
        child.pid = info.dwProcessId;
    }
    return child;
}

long exitCodeWithin(const Child& child, DWORD timeoutMs) {
    // A timeout or a failed wait both give -1.
    if (WaitForSingleObject(child.process.get(), timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    return static_cast<long>(code);
}

std::string readLine(const Child& child) {
    std::string line;
    char c = 0;
    DWORD got = 0;
    // Reads one byte at a time, so nothing past the newline is consumed; carriage returns are
    // dropped, and a failed read or end of file ends the line.
    while (ReadFile(child.output.get(), &c, 1, &got, nullptr) && got == 1 && c != '\n')
        if (c != '\r')
            line.push_back(c);
    return line;
}

bool processAlive(DWORD pid) {
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    // A zero-time wait returns WAIT_TIMEOUT only while the process is still running; a pid that
    // cannot be opened counts as not alive.
    return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    // For example, a call at tick 1000 with 20000 ms sets the deadline to 21000.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        // With no handles, this sleeps until input or a message arrives for this thread or the
        // time left runs out; done() is checked again after every batch of messages.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now),
                                  QS_ALLINPUT);
        MSG msg;
        // Drains every waiting message so window procedures and posted callbacks run on this
        // thread.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

namespace {

// Sleeps until killed; the job tests expect it to die with its job.
int childSleep() {
    Sleep(INFINITE);
    return 0;
}

// Starts a sleeper inside its own kill-on-close job, reports the sleeper's id on standard
// output, then sleeps until killed.
int childJobParent() {
    ChildProcessGuardWindows guard;
    // prepareLaunch must come first because its creation flags go into the sleeper's
    // CreateProcessW call.
    const auto launch = guard.prepareLaunch();
    Child sleeper = startSelf({"sleep"}, launch.creationFlags);
    if (!guard.active() || !sleeper.process || !guard.adopt(launch, sleeper.pid))
        return 3;
    // The parent test reads this pid with readLine to check the sleeper afterwards.
    std::printf("%lu\n", static_cast<unsigned long>(sleeper.pid));
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

// Says so on standard output, then sleeps until killed: a line read proves the program runs.
int childAwake() {
    std::printf("awake\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

// Connects to the pipe, sends "ping" in three pieces, expects "pong" back.
int childPipeClient(const std::string& name) {
    CapsulePipeClient client;
    // Exit codes 3 to 7 tell the test which step failed: connecting, writing, a broken link, no
    // reply, or a wrong reply.
    if (!client.connect(name, kPatienceMs).ok)
        return 3;
    auto& link = client.link();
    if (!link.writeRaw(std::string("\x04\x00", 2)).ok ||
        !link.writeRaw(std::string("\x00\x00pi", 4)).ok || !link.writeRaw("ng").ok)
        return 4;
    const auto reply = link.receive(kPatienceMs);
    if (!reply)
        return link.broken() ? 5 : 6;
    return *reply == "pong" ? 0 : 7;
}

int childClaim(const std::string& name) {
    SingleInstanceWindows instance;
    return instance.claim(name) == platform::SingleInstance::Claim::First ? 0 : 1;
}

} // namespace

int runChildMode(int argc, char** argv) {
    // Checked before the arguments, so any start of this program with the variable set only writes
    // the marker and exits with 0.
    if (const char* marker = std::getenv("KESTROVA_WINTEST_MARKER")) {
        if (FILE* f = std::fopen(marker, "w")) {
            std::fputs("started", f);
            std::fclose(f);
        }
        return 0;
    }
    // -1 tells the caller that this is an ordinary test run.
    if (argc < 3 || std::strcmp(argv[1], "--child") != 0)
        return -1;
    const std::string mode = argv[2];
    const std::string arg = argc > 3 ? argv[3] : "";
    if (mode == "sleep")
        return childSleep();
    if (mode == "job-parent")
        return childJobParent();
    if (mode == "awake")
        return childAwake();
    if (mode == "pipe-client")
        return childPipeClient(arg);
    if (mode == "claim")
        return childClaim(arg);
    // 2 means an unknown helper mode.
    return 2;
}

} // namespace ks::wintest
