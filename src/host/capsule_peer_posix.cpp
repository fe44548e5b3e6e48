/*
 * Finds the peer process of a local socket: on Linux through the SO_PEERCRED credentials of the
 * descriptor, elsewhere it always reports no answer.
 */
#include "host/capsule_peer.h"

#if defined(__linux__)
#include <sys/socket.h>
#endif

namespace ks {

std::optional<qint64> localPeerProcessId(qintptr socketDescriptor) {
#if defined(__linux__)
    ucred cred{};
    socklen_t size = sizeof cred;
    if (socketDescriptor >= 0 &&
        getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0)
        return qint64(cred.pid);
#else
    Q_UNUSED(socketDescriptor);
#endif
    return std::nullopt;
}

} // namespace ks
