#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSingleInstance, "kestrova.platform.instance")

namespace ks::platform {

namespace linux_impl {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kPeerTimeoutMs = 2000;
constexpr qint64 kMaxRequest = 64;
const QByteArray kRaiseRequest = QByteArrayLiteral("raise");

// A lock file claims the session (the kernel releases nothing for us, but QLockFile spots a
// lock whose process is gone and takes it over); the first instance then listens on a socket
// only its own user may open, where later starts ask it to come forward.
class LockFileSingleInstance final : public SingleInstance {
public:
    ~LockFileSingleInstance() override {
        if (_server)
            _server->close();
    }

    Claim claim(const std::string& name) override {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QDir().mkpath(folder);
        const QString base = QDir(folder).filePath(QString::fromStdString(name));
        _socketPath = base + QStringLiteral(".sock");
        _lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
        // Age alone never makes the lock stale: the first instance may run for weeks.
        _lock->setStaleLockTime(0);
        if (!_lock->tryLock(0)) {
            if (_lock->error() == QLockFile::LockFailedError) {
                _askToRaise();
                return Claim::AlreadyRunning;
            }
            // The folder is unusable; refusing to start would be worse than a second instance.
            qCWarning(lcSingleInstance) << "cannot create the instance lock in" << folder
                                        << "- starting without the single-instance check";
            return Claim::First;
        }
        // It names our process and host: only this user's to read, like the socket beside it.
        QFile::setPermissions(base + QStringLiteral(".lock"), QFile::ReadOwner | QFile::WriteOwner);
        _listen();
        return Claim::First;
    }

    void setRaiseHandler(std::function<void()> handler) override { _handler = std::move(handler); }

private:
    void _askToRaise() {
        QLocalSocket socket;
        socket.connectToServer(_socketPath);
        if (!socket.waitForConnected(kConnectTimeoutMs)) {
            qCWarning(lcSingleInstance)
                << "running instance did not answer:" << socket.errorString();
            return;
        }
        socket.write(kRaiseRequest + '\n');
        socket.waitForBytesWritten(kConnectTimeoutMs);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(kConnectTimeoutMs);
    }

    void _listen() {
        // A socket left by a crashed instance would make listen() fail; the lock says it is ours.
        QLocalServer::removeServer(_socketPath);
        _server = std::make_unique<QLocalServer>();
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!_server->listen(_socketPath)) {
            qCWarning(lcSingleInstance)
                << "cannot listen for later starts:" << _server->errorString();
            return;
        }
        QObject::connect(_server.get(), &QLocalServer::newConnection, _server.get(),
                         [this] { _accept(); });
    }

    void _accept() {
        while (QLocalSocket* peer = _server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // A peer that never finishes its line is dropped; so is one that talks too much.
            QTimer::singleShot(kPeerTimeoutMs, peer, [peer] {
                peer->abort();
                peer->deleteLater();
            });
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                if (peer->canReadLine()) {
                    const QByteArray request = peer->readLine(kMaxRequest).trimmed();
                    peer->disconnectFromServer();
                    if (request == kRaiseRequest && _handler)
                        _handler();
                } else if (peer->bytesAvailable() > kMaxRequest) {
                    peer->abort();
                }
            });
        }
    }

    std::unique_ptr<QLockFile> _lock;
    std::unique_ptr<QLocalServer> _server;
    QString _socketPath;
    std::function<void()> _handler;
};

} // namespace
} // namespace linux_impl

std::unique_ptr<SingleInstance> createSingleInstance() {
    return std::make_unique<linux_impl::LockFileSingleInstance>();
}

} // namespace ks::platform
