#pragma once

#include <cstdint>
#include <optional>

namespace ks::platform {

// The process id of the program at the other end of a connected local socket (a Unix socket
// descriptor on Linux, a named-pipe handle on Windows), when the system can tell.
std::optional<std::int64_t> localPeerProcessId(std::intptr_t socketDescriptor);

} // namespace ks::platform
