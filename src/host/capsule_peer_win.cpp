/*
 * Treats the socket descriptor as a named pipe handle and asks the system for its client's process
 * id.
 */
#include "host/capsule_peer.h"

#include <windows.h>

namespace ks {

std::optional<qint64> localPeerProcessId(qintptr socketDescriptor) {
    ULONG pid = 0;
    if (GetNamedPipeClientProcessId(reinterpret_cast<HANDLE>(socketDescriptor), &pid))
        return qint64(pid);
    return std::nullopt;
}

} // namespace ks
