#pragma once

// The capsule process's end of the capsule link.

#include "platform/windows/capsule_pipe_end.h"

#include <cstdint>
#include <string>

namespace ks::platform::windows_impl {

class CapsulePipeClient {
public:
    // Connects within `timeoutMs`, waiting for the pipe to appear or become free. When
    // `expectedServerPid` is not 0 the server must be that process, so a pipe created by a
    // stranger under the same name is refused. The server may only identify us, never act as
    // us.
    PipeResult connect(const std::string& name, unsigned long timeoutMs,
                       std::uint32_t expectedServerPid = 0);
    CapsulePipeEnd& link() { return _link; }

private:
    CapsulePipeEnd _link;
};

} // namespace ks::platform::windows_impl
