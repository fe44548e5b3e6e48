#pragma once

#include <QList>
#include <QtGlobal>

namespace ks {

// Whether something accepts TCP connections on 127.0.0.1, for a set of ports at once.
class LoopbackProbe {
public:
    // Long enough for a busy listener on the same machine, short enough that a port whose
    // packets are dropped (rather than refused) cannot hold up start-up.
    static constexpr int kDefaultTimeoutMs = 500;

    // One answer per port, in the order given. All connects run at the same time, so the
    // whole call takes at most `timeoutMs`; a closed port answers at once. Blocks the caller;
    // needs no event loop. Port 0 counts as not answering.
    static QList<bool> probe(const QList<quint16>& ports, int timeoutMs = kDefaultTimeoutMs);
};

} // namespace ks
