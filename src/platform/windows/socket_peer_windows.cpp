/*
 * Returns the client process id behind a named pipe handle, or nothing when Windows cannot report
 * it.
 */
#include "platform/socket_peer.h"

#include <windows.h>

namespace ks::platform {

std::optional<std::int64_t> localPeerProcessId(std::intptr_t socketDescriptor) {
    ULONG pid = 0;
    if (GetNamedPipeClientProcessId(reinterpret_cast<HANDLE>(socketDescriptor), &pid))
        return std::int64_t(pid);
    return std::nullopt;
}

} // namespace ks::platform
