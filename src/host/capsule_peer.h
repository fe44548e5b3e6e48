#pragma once

#include <QtGlobal>
#include <optional>

namespace ks {

// The process id of the program at the other end of a connected local socket, when the
// system can tell.
std::optional<qint64> localPeerProcessId(qintptr socketDescriptor);

} // namespace ks
