/*
 * Reports the process id on the other end of a connected local socket through SO_PEERCRED, or
 * nothing for a negative descriptor or a failed query.
 */
#include "platform/socket_peer.h"

#include <sys/socket.h>

namespace ks::platform {

std::optional<std::int64_t> localPeerProcessId(std::intptr_t socketDescriptor) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (socketDescriptor >= 0 &&
        getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0)
        return std::int64_t(cred.pid);
    return std::nullopt;
}

} // namespace ks::platform
