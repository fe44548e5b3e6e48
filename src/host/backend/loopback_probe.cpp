/*
 * Answers, for a list of loopback ports, whether each accepts a connection: every connect is
 * started first, then each socket is waited on in turn against one shared deadline and closed once
 * its answer is read.
 */
#include "host/backend/loopback_probe.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <memory>
#include <vector>

namespace ks {

QList<bool> LoopbackProbe::probe(const QList<quint16>& ports, int timeoutMs) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    sockets.reserve(static_cast<std::size_t>(ports.size()));
    for (const quint16 port : ports) {
        auto socket = std::make_unique<QTcpSocket>();
        // Port 0 keeps an unconnected socket, so the loop below answers false for it without
        // waiting.
        if (port != 0)
            socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        sockets.push_back(std::move(socket));
    }
    const QDeadlineTimer deadline(timeoutMs);
    QList<bool> answers;
    answers.reserve(ports.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        QTcpSocket& socket = *sockets[i];
        bool connected = socket.state() == QAbstractSocket::ConnectedState;
        if (!connected && ports[static_cast<qsizetype>(i)] != 0 &&
            socket.state() != QAbstractSocket::UnconnectedState) {
            // The other connects proceed meanwhile, so later waits are short or none.
            connected = socket.waitForConnected(static_cast<int>(deadline.remainingTime()));
        }
        answers.append(connected);
        // Aborted rather than closed, so no orderly shutdown is waited for.
        socket.abort();
    }
    return answers;
}

} // namespace ks
