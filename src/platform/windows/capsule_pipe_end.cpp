/*
 * Moves frames over an overlapped pipe handle. send() and writeRaw() serialise writers on a mutex,
 * and receive() reads 4 KiB pieces into a CapsuleFrameReader. Both wait through finish(), which
 * races each operation against a deadline and the stop event. Three manual-reset events are made
 * once: one stop event shared by every wait, one for reads and one for writes. _broken is set on a
 * hard failure and cleared only by attach().
 */
#include "platform/windows/capsule_pipe_end.h"

#include "platform/windows/win_text.h"

namespace ks::platform::windows_impl {

namespace {

constexpr DWORD kReadChunk = 4096;

} // namespace

// All three events start unsignalled. Once stop() signals _stop it stays signalled, which is what
// makes stopping final.
CapsulePipeEnd::CapsulePipeEnd()
    : _stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      _readEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      _writeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void CapsulePipeEnd::attach(UniqueHandle pipe) {
    _pipe = std::move(pipe);
    _broken = false;
}

void CapsulePipeEnd::stop() {
    if (_stop)
        SetEvent(_stop.get());
}

// Takes the write mutex so that a write in progress is done with the handle before it is reset.
void CapsulePipeEnd::close() {
    std::lock_guard lock(_writeMutex);
    _pipe.reset();
}

bool CapsulePipeEnd::finish(OVERLAPPED& ov, unsigned long timeoutMs, unsigned long& transferred) {
    const HANDLE waits[] = {ov.hEvent, _stop.get()};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, timeoutMs);
    DWORD done = 0;
    // On time-out, stop or a failed wait, the operation is cancelled. GetOverlappedResult with
    // wait TRUE then blocks until it has really ended, because the caller's buffer and OVERLAPPED
    // live on its stack.
    if (woke != WAIT_OBJECT_0) {
        // The buffer and OVERLAPPED must outlive the operation: cancel, then wait for it.
        CancelIoEx(_pipe.get(), &ov);
    }
    const BOOL ok = GetOverlappedResult(_pipe.get(), &ov, &done, TRUE);
    transferred = done;
    if (!ok) {
        const DWORD error = GetLastError();
        // A cancelled operation does not mark the pipe broken. ERROR_MORE_DATA counts as success
        // with the bytes it did transfer.
        if (error != ERROR_OPERATION_ABORTED && error != ERROR_MORE_DATA)
            _broken = true;
        return error == ERROR_MORE_DATA;
    }
    return true;
}

PipeResult CapsulePipeEnd::writeRaw(std::string_view bytes) {
    std::lock_guard lock(_writeMutex);
    return writeLocked(bytes);
}

PipeResult CapsulePipeEnd::writeLocked(std::string_view bytes) {
    if (!_pipe)
        return {false, "capsule pipe is closed"};
    std::size_t offset = 0;
    // A write may complete with fewer bytes than asked for. The loop resumes at the new offset
    // until every byte is out.
    while (offset < bytes.size()) {
        OVERLAPPED ov{};
        ov.hEvent = _writeEvent.get();
        ResetEvent(ov.hEvent);
        const auto size = static_cast<DWORD>(bytes.size() - offset);
        if (!WriteFile(_pipe.get(), bytes.data() + offset, size, nullptr, &ov) &&
            GetLastError() != ERROR_IO_PENDING) {
            const DWORD error = GetLastError();
            _broken = true;
            return {false, errorText("capsule pipe write failed", error)};
        }
        unsigned long written = 0;
        // Each write call waits at most kWriteTimeoutMs (5000 ms).
        if (!finish(ov, kWriteTimeoutMs, written) || written == 0) {
            // Part of a frame may be out: the peer could no longer tell where frames begin.
            _broken = true;
            return {false, "capsule pipe write did not complete"};
        }
        offset += written;
    }
    return {true, {}};
}

PipeResult CapsulePipeEnd::send(std::string_view body) {
    const auto frame = encodeCapsuleFrame(body);
    // The error gives only the length, so no message text reaches the log.
    if (!frame)
        return {false, "capsule message length " + std::to_string(body.size()) + " is outside 1.." +
                           std::to_string(kMaxCapsuleFrame)};
    // The frame is written as length, then body; holding the mutex across both keeps a
    // second sender from slipping its frame in between.
    std::lock_guard lock(_writeMutex);
    PipeResult head = writeLocked(std::string_view(*frame).substr(0, 4));
    return head.ok ? writeLocked(std::string_view(*frame).substr(4)) : head;
}

std::optional<std::string> CapsulePipeEnd::receive(unsigned long timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (true) {
        // Complete frames that are already buffered are returned first, even after stop or a
        // break.
        if (auto frame = _reader.next())
            return frame;
        if (!_pipe || _broken || WaitForSingleObject(_stop.get(), 0) == WAIT_OBJECT_0)
            return std::nullopt;
        const ULONGLONG now = GetTickCount64();
        // With timeoutMs 0, only an already buffered frame can be returned, and nothing is read.
        if (now >= deadline)
            return std::nullopt;
        char chunk[kReadChunk];
        OVERLAPPED ov{};
        ov.hEvent = _readEvent.get();
        ResetEvent(ov.hEvent);
        if (!ReadFile(_pipe.get(), chunk, kReadChunk, nullptr, &ov)) {
            const DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
                _broken = true;
                return std::nullopt;
            }
        }
        unsigned long got = 0;
        // On time-out the read is cancelled, but any bytes it got are still kept. The next pass
        // then returns at the deadline check.
        finish(ov, static_cast<unsigned long>(deadline - now), got);
        if (got > 0)
            _reader.feed(std::string_view(chunk, got));
    }
}

} // namespace ks::platform::windows_impl
