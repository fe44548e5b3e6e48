/*
 * Creates the host's pipe and waits for the expected capsule process to connect. create() makes
 * the only instance and attaches it to the link end. accept(), which needs a prior successful
 * create(), loops over overlapped ConnectNamedPipe and checks the client's process id. It
 * disconnects any other client and keeps waiting until the deadline or stop. The link end's stop
 * event ends both this wait and later receives.
 */
#include "platform/windows/capsule_pipe_server.h"

#include "platform/windows/win_text.h"

namespace ks::platform::windows_impl {

namespace {

constexpr DWORD kBufferSize = 65536;

} // namespace

CapsulePipeServer::CapsulePipeServer(std::string name) : _name(std::move(name)) {}

PipeResult CapsulePipeServer::create() {
    const std::wstring name = widen(_name);
    // One instance, byte mode both ways and 64 KiB buffers. The first-instance flag makes creation
    // fail when the name already exists.
    UniqueHandle pipe(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kBufferSize, kBufferSize, 0, nullptr));
    if (!pipe)
        return {false, errorText("CreateNamedPipe failed", GetLastError())};
    _link.attach(std::move(pipe));
    return {true, {}};
}

PipeResult CapsulePipeServer::accept(std::uint32_t expectedPid, unsigned long timeoutMs) {
    if (!_link.isOpen())
        return {false, "capsule pipe is not created"};
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    const HANDLE pipe = _link.handle();
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    while (true) {
        if (WaitForSingleObject(_link.stopEvent(), 0) == WAIT_OBJECT_0)
            return {false, "capsule pipe stopped"};
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        ResetEvent(ov.hEvent);
        bool connected = ConnectNamedPipe(pipe, &ov) != 0;
        DWORD error = connected ? 0 : GetLastError();
        // A client that connected before this call is reported as ERROR_PIPE_CONNECTED, which
        // counts as connected.
        if (error == ERROR_PIPE_CONNECTED) {
            connected = true;
        } else if (error == ERROR_IO_PENDING) {
            const ULONGLONG now = GetTickCount64();
            // Once past the deadline the wait is 0, so a pending connect is cancelled at once.
            const DWORD wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
            const HANDLE waits[] = {event.get(), _link.stopEvent()};
            const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, wait);
            // Cancels and then waits for the result, because ov lives on the stack. A connect that
            // completed anyway still counts.
            if (woke != WAIT_OBJECT_0)
                CancelIoEx(pipe, &ov);
            DWORD ignored = 0;
            connected = GetOverlappedResult(pipe, &ov, &ignored, TRUE) != 0;
            if (!connected) {
                error = GetLastError();
                // A time-out is reported as such. Any other way the wait ended is reported as
                // stopped.
                if (error == ERROR_OPERATION_ABORTED)
                    return {false, woke == WAIT_TIMEOUT ? "no capsule client connected in time"
                                                        : "capsule pipe stopped"};
            }
        }
        if (!connected)
            return {false, errorText("capsule pipe connect failed", error)};

        ULONG clientPid = 0;
        if (GetNamedPipeClientProcessId(pipe, &clientPid) && clientPid == expectedPid)
            return {true, {}};
        // Not the process we started (or it cannot be told): drop it and wait for ours.
        ++_rejected;
        DisconnectNamedPipe(pipe);
        // A rejected client does not restart the deadline; waiting goes on with the time that
        // remains.
        if (GetTickCount64() >= deadline)
            return {false, "no capsule client connected in time"};
    }
}

} // namespace ks::platform::windows_impl
