#pragma once

// The host's end of the capsule link: a single-instance, local-only pipe that accepts exactly
// one client, and only when that client is the process the host started. Anyone else who
// opens the pipe first is disconnected before a byte is exchanged, so a stranger can neither
// read the capsule commands nor pose as the capsule.

#include "platform/windows/capsule_pipe_end.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace ks::platform::windows_impl {

inline constexpr const char* kCapsulePipeName = R"(\\.\pipe\Kestrova_Capsule)";

class CapsulePipeServer {
public:
    explicit CapsulePipeServer(std::string name = kCapsulePipeName);

    // Creates the pipe. Fails when it exists already (another host, or a squatter): the first
    // instance flag makes sure we never end up serving as a second instance of someone's pipe.
    PipeResult create();
    // Waits at most `timeoutMs` until process `expectedPid` has connected.
    PipeResult accept(std::uint32_t expectedPid, unsigned long timeoutMs);
    // Clients turned away because they were not the expected process.
    std::size_t rejected() const { return _rejected; }

    CapsulePipeEnd& link() { return _link; }
    // Ends a waiting accept() or receive() from any thread.
    void stop() { _link.stop(); }

private:
    std::string _name;
    CapsulePipeEnd _link;
    std::atomic<std::size_t> _rejected{0};
};

} // namespace ks::platform::windows_impl
