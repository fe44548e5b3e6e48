/*
 * Opens the client end of the capsule pipe, retrying until a deadline measured with
 * GetTickCount64. It checks the server's process id before handing the handle to the link end for
 * framed I/O.
 */
#include "platform/windows/capsule_pipe_client.h"

#include "platform/windows/win_text.h"

namespace ks::platform::windows_impl {

namespace {

// How often to look again while the server has not created its pipe yet.
constexpr DWORD kRetryMs = 20;

} // namespace

PipeResult CapsulePipeClient::connect(const std::string& name, unsigned long timeoutMs,
                                      std::uint32_t expectedServerPid) {
    const std::wstring wide = widen(name);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (true) {
        UniqueHandle pipe(CreateFileW(
            wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) {
            // A wrong or unreadable server id fails at once, with no retry.
            if (expectedServerPid != 0) {
                ULONG serverPid = 0;
                if (!GetNamedPipeServerProcessId(pipe.get(), &serverPid) ||
                    serverPid != expectedServerPid)
                    return {false, "capsule pipe server is not the expected process"};
            }
            _link.attach(std::move(pipe));
            return {true, {}};
        }
        const DWORD error = GetLastError();
        const ULONGLONG now = GetTickCount64();
        // With timeoutMs 0, exactly one attempt is made.
        if (now >= deadline)
            return {false, errorText("capsule pipe open failed", error)};
        const DWORD left = static_cast<DWORD>(deadline - now);
        // A busy pipe is waited on for the remaining time. A missing pipe is polled every 20 ms,
        // or sooner when less time is left. Any other error is final.
        if (error == ERROR_PIPE_BUSY)
            WaitNamedPipeW(wide.c_str(), left);
        else if (error == ERROR_FILE_NOT_FOUND)
            Sleep(left < kRetryMs ? left : kRetryMs);
        else
            return {false, errorText("capsule pipe open failed", error)};
    }
}

} // namespace ks::platform::windows_impl
