#pragma once

// One connected end of the capsule pipe: whole frames out, whole frames in. The handle is
// opened for overlapped I/O so that every wait has a deadline and can be stopped from another
// thread; a dead or stalled peer therefore never hangs the host's pipe thread at shutdown.

#include "platform/windows/capsule_frames.h"
#include "platform/windows/unique_handle.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ks::platform::windows_impl {

struct PipeResult {
    bool ok = false;
    std::string error; // for the log; never carries message contents
};

class CapsulePipeEnd {
public:
    static constexpr unsigned long kWriteTimeoutMs = 5000;

    CapsulePipeEnd();
    CapsulePipeEnd(const CapsulePipeEnd&) = delete;
    CapsulePipeEnd& operator=(const CapsulePipeEnd&) = delete;

    // Takes a pipe handle opened with FILE_FLAG_OVERLAPPED.
    void attach(UniqueHandle pipe);
    HANDLE handle() const { return _pipe.get(); }
    bool isOpen() const { return _pipe.valid(); }

    // Writes one frame, the length and the body as two writes. Any thread; writes are
    // serialised so frames of two senders never interleave.
    PipeResult send(std::string_view body);
    // Writes the bytes unframed (a peer may deliver a frame in pieces).
    PipeResult writeRaw(std::string_view bytes);

    // The next complete frame, waiting at most `timeoutMs`; nothing on time-out, stop() or a
    // broken pipe. One receiving thread at a time.
    std::optional<std::string> receive(unsigned long timeoutMs);
    bool broken() const { return _broken; }
    std::size_t dropped() const { return _reader.dropped(); }

    // Ends every current and later wait at once (any thread). Final: the end stays stopped.
    void stop();
    HANDLE stopEvent() const { return _stop.get(); }
    void close();

private:
    // Waits for the overlapped operation; cancels it on time-out or stop. True when it
    // completed with `transferred` bytes.
    bool finish(OVERLAPPED& ov, unsigned long timeoutMs, unsigned long& transferred);
    PipeResult writeLocked(std::string_view bytes);

    UniqueHandle _pipe;
    UniqueHandle _stop;
    UniqueHandle _readEvent;
    UniqueHandle _writeEvent;
    std::mutex _writeMutex;
    CapsuleFrameReader _reader;
    std::atomic<bool> _broken{false}; // set by the writing and the receiving thread
};

} // namespace ks::platform::windows_impl
