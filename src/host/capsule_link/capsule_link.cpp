#include "host/capsule_link/capsule_link.h"

#include "host/backend/guarded_launch.h"
#include "host/capsule_link/capsule_message.h"
#include "host/capsule_link/capsule_render_command.h"
#include "host/debug_log.h"
#include "host/window/window_state.h"
#include "platform/child_process_guard.h"
#include "platform/socket_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

Q_LOGGING_CATEGORY(lcCapsuleLink, "kestrova.host.capsule")

namespace ks {

namespace {

const QString kHotkeyChannel = QStringLiteral("kestrova/hotkey");

// At most `limit` bytes of a UTF-8 text, not cutting a character in two.
QByteArray utf8Head(const QByteArray& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

// What a media update sets in the capsule; a newer update replaces a waiting older one only
// when it sets everything the older one did.
enum MediaField : unsigned {
    kTitle = 1,
    kArtist = 2,
    kProgress = 4,
    kPlaying = 8,
    kMusicRender = 16, // the whole track state, and the pill if the bar is a line
};

// Zero when the message is not a media update.
unsigned mediaFields(const std::string& json) {
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), qsizetype(json.size())))
            .object();
    const QString cmd = o.value(QLatin1String("cmd")).toString();
    if (cmd == QLatin1String("render"))
        return o.value(QLatin1String("type")).toString() == QLatin1String("music")
                   ? (kTitle | kArtist | kProgress | kPlaying | kMusicRender)
                   : 0u;
    if (cmd == QLatin1String("update_progress"))
        return o.contains(QLatin1String("progress")) ? unsigned(kProgress) : 0u;
    if (cmd != QLatin1String("update_music"))
        return 0;
    unsigned fields = 0;
    if (o.contains(QLatin1String("title")))
        fields |= kTitle;
    if (o.contains(QLatin1String("artist")))
        fields |= kArtist;
    if (o.contains(QLatin1String("progress")))
        fields |= kProgress;
    if (o.contains(QLatin1String("playing")))
        fields |= kPlaying;
    return fields;
}

} // namespace

CapsuleLink::CapsuleLink(ChannelHub* hub, WindowState* state, Options options, QObject* parent)
    : QObject(parent), _hub(hub), _state(state), _options(std::move(options)),
      _hotkey(hub, kHotkeyChannel, ChannelSide::Host) {}

CapsuleLink::CapsuleLink(ChannelHub* hub, WindowState* state, QObject* parent)
    : CapsuleLink(hub, state, Options{}, parent) {}

CapsuleLink::~CapsuleLink() {
    stop();
}

QProcessEnvironment CapsuleLink::capsuleEnvironment(const QProcessEnvironment& base) {
    QProcessEnvironment env = base;
    env.remove(QStringLiteral("KESTROVA_CAPSULE"));
    env.insert(QStringLiteral("KESTROVA_CAPSULE"), QStringLiteral("1"));
    return env;
}

QString CapsuleLink::programIn(const QString& folder, const QString& fallback) {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("kestrova_capsule.exe");
#else
    const QString name = QStringLiteral("kestrova_capsule");
#endif
    const QFileInfo program(QDir(folder).filePath(name));
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : fallback;
}

QString CapsuleLink::defaultProgram() {
    return programIn(QCoreApplication::applicationDirPath(),
                     QCoreApplication::applicationFilePath());
}

bool CapsuleLink::start() {
    if (_phase != Phase::Closed)
        return _phase == Phase::Waiting || _phase == Phase::Connected;
    if (!_listen()) {
        _phase = Phase::Down;
        return false;
    }
    // Commands sent from here on wait for the capsule instead of being dropped.
    _open = true;
    if (!_spawn()) {
        _open = false;
        _dropQueue();
        _server->close();
        _phase = Phase::Down;
        return false;
    }
    _phase = Phase::Waiting;
    _active = true;
    DebugLog::line("[KS] Waiting for capsule pipe connection...");
    return true;
}

bool CapsuleLink::_listen() {
    const QString name = _options.serverName.isEmpty() ? capsuleLinkName() : _options.serverName;
    _server = new QLocalServer(this);
    // Only this user may connect; on Windows the pipe gets the user's default security.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    _server->setMaxPendingConnections(1);
    // A socket file left by a crashed run would block the name; the single-instance check has
    // already made sure no live main process owns it.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
        DebugLog::format("[KS] CreateNamedPipe failed: %lu",
                         static_cast<unsigned long>(_server->serverError()));
        qCWarning(lcCapsuleLink) << "capsule link cannot listen on" << name << ":"
                                 << _server->errorString();
        return false;
    }
    connect(_server, &QLocalServer::newConnection, this, &CapsuleLink::_onNewConnection);
    DebugLog::line("[KS] Named pipe created");
    return true;
}

bool CapsuleLink::_spawn() {
    const QString program = _options.program.isEmpty() ? defaultProgram() : _options.program;
    _process = new QProcess(this);
    _process->setProgram(program);
    _process->setArguments(_options.arguments);
    _process->setProcessEnvironment(
        capsuleEnvironment(_options.env.value_or(QProcessEnvironment::systemEnvironment())));
    _process->setWorkingDirectory(QFileInfo(program).absolutePath());
    // The capsule's own output goes where ours goes.
    _process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Tied to this process: a host that dies must not leave a capsule bar on the screen.
    platform::ChildProcessGuard& guard = platform::childProcessGuard();
    const platform::ChildProcessGuard::Launch launch = guard.prepareLaunch();
    applyLaunch(*_process, launch);
    connect(_process, &QProcess::finished, this, [this, &guard](int code, QProcess::ExitStatus) {
        DebugLog::format("[KS] Capsule process exited, code=%d", code);
        guard.programExited(static_cast<std::int64_t>(_pid.load()));
        emit capsuleExited(code);
    });
    _process->start();
    const bool started = _process->waitForStarted(10000);
    // Also when the start is in doubt: a program started suspended runs only once adopted.
    const bool tied = _process->processId() > 0 && guard.adopt(launch, _process->processId());
    if (!started) {
        DebugLog::format("[KS] CreateProcess capsule failed: %lu",
                         static_cast<unsigned long>(_process->error()));
        qCWarning(lcCapsuleLink) << "capsule process did not start:" << _process->errorString();
        delete _process;
        _process = nullptr;
        return false;
    }
    _pid = _process->processId();
    DebugLog::format("[KS] Capsule process started, pid=%lu",
                     static_cast<unsigned long>(_pid.load()));
    DebugLog::format("[KS] Capsule program: %s", qPrintable(QFileInfo(program).fileName()));
    if (!tied && guard.active())
        DebugLog::format("[KS] Capsule process pid=%lu could not be tied to the host",
                         static_cast<unsigned long>(_pid.load()));
    // The new window must not be read as the user leaving the main window.
    _state->blurGuard = DebugLog::tickMs() + kBlurGuardOnSpawnMs;
    _state->collapseDispatched = false;
    return true;
}

void CapsuleLink::_onNewConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        if (_phase != Phase::Waiting) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (_options.acceptOnlyCapsuleProcess) {
            const std::optional<std::int64_t> peer =
                platform::localPeerProcessId(std::intptr_t(socket->socketDescriptor()));
            if (peer && *peer != _pid.load()) {
                DebugLog::format("[KS] Capsule pipe: turned away pid=%lld, not the capsule",
                                 static_cast<long long>(*peer));
                socket->abort();
                socket->deleteLater();
                continue;
            }
        }
        _client = socket;
        _phase = Phase::Connected;
        // One client for the life of the host: nobody may take its place after it goes.
        _server->close();
        connect(socket, &QLocalSocket::readyRead, this, &CapsuleLink::_onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &CapsuleLink::_onDisconnected);
        // A capsule that stopped reading leaves messages in the queue; they go on as it
        // catches up.
        connect(socket, &QLocalSocket::bytesWritten, this, &CapsuleLink::_flush);
        DebugLog::line("[KS] Capsule pipe connected");
        DebugLog::line("[KS] Capsule pipe listen thread started");
        emit clientConnected();
        _flush();
        // Bytes that came with the connection.
        if (socket->bytesAvailable() > 0)
            _onReadyRead();
    }
}

void CapsuleLink::_onReadyRead() {
    if (!_client || _phase != Phase::Connected)
        return;
    _reader.append(_client->readAll());
    const int droppedBefore = _reader.droppedLengths();
    while (std::optional<QByteArray> body = _reader.next()) {
        if (!_active)
            return;
        _dispatch(*body);
        if (!_client)
            return;
    }
    if (_reader.droppedLengths() != droppedBefore)
        qCDebug(lcCapsuleLink) << "dropped" << _reader.droppedLengths() - droppedBefore
                               << "frame length(s) outside 1..65536";
}

void CapsuleLink::_onDisconnected() {
    if (_active)
        DebugLog::line("[KS] Capsule pipe peek failed, disconnected");
    DebugLog::line("[KS] Capsule pipe listen thread exiting");
    _phase = Phase::Down;
    // Nothing will ever carry them: the link stays down until the host restarts.
    _open = false;
    _dropQueue();
    _reader.clear();
    if (_client)
        _client->deleteLater();
    _client = nullptr;
    emit clientDisconnected();
}

void CapsuleLink::send(const std::string& json) {
    DebugLog::format("[KS] PipeSend: %s", json.c_str());
    if (!_open)
        return;
    if (json.empty() || json.size() > CapsuleFrame::kMaxBody) {
        // The capsule would read a bad length and then take the body for frames.
        DebugLog::format("[KS] PipeSend: dropped, %zu bytes is outside 1..65536", json.size());
        return;
    }
    _enqueue(json);
    if (QThread::currentThread() == thread())
        _flush();
    else
        QMetaObject::invokeMethod(this, &CapsuleLink::_flush, Qt::QueuedConnection);
}

void CapsuleLink::adoptQueued(const std::vector<std::string>& messages) {
    for (const std::string& m : messages)
        if (!m.empty() && m.size() <= CapsuleFrame::kMaxBody)
            _enqueue(m);
}

void CapsuleLink::_enqueue(std::string json) {
    // Parsed before taking the lock: another thread may be waiting on it.
    const unsigned fields = mediaFields(json);
    std::lock_guard lock(_queueMutex);
    if (fields != 0) {
        // Newest wins, so a capsule that catches up does not replay stale track states.
        for (auto it = _queue.begin(); it != _queue.end();) {
            const unsigned older = mediaFields(*it);
            if (older != 0 && (older & ~fields) == 0) {
                _queueBytes -= it->size();
                it = _queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    _queueBytes += json.size();
    _queue.push_back(std::move(json));
    while (_queue.size() > kQueueLimit || _queueBytes > kQueueByteLimit) {
        _queueBytes -= _queue.front().size();
        _queue.pop_front();
    }
}

void CapsuleLink::_dropQueue() {
    std::lock_guard lock(_queueMutex);
    _queue.clear();
    _queueBytes = 0;
}

std::size_t CapsuleLink::queuedBytes() {
    std::lock_guard lock(_queueMutex);
    return _queueBytes;
}

void CapsuleLink::_flush() {
    // Writing and flushing may report bytesWritten or a dead peer on this very stack; the
    // outer call goes on with what is left.
    if (_flushing)
        return;
    _flushing = true;
    const auto usable = [this] {
        return _client && _phase == Phase::Connected && _active;
    };
    while (usable()) {
        while (usable() && _client->bytesToWrite() < kSocketBacklogLimit) {
            std::string m;
            {
                // Never held across a write: a write error ends in _dropQueue on this stack.
                std::lock_guard lock(_queueMutex);
                if (_queue.empty())
                    break;
                m = std::move(_queue.front());
                _queue.pop_front();
                _queueBytes -= m.size();
            }
            const auto length = static_cast<quint32>(m.size());
            const QByteArray prefix = CapsuleFrame::lengthPrefix(length);
            const bool w1 = _client->write(prefix) == prefix.size();
            const bool w2 =
                usable() && _client->write(m.data(), qint64(m.size())) == qint64(m.size());
            DebugLog::format("[KS] PipeWrite: w1=%d w2=%d len=%u", w1 ? 1 : 0, w2 ? 1 : 0, length);
        }
        if (!usable())
            break;
        const qint64 before = _client->bytesToWrite();
        _client->flush();
        if (!usable() || _client->bytesToWrite() >= kSocketBacklogLimit ||
            _client->bytesToWrite() == before || queuedBytes() == 0)
            break;
    }
    _flushing = false;
}

void CapsuleLink::_dispatch(const QByteArray& body) {
    emit messageReceived(body);
    DebugLog::format("[KS] Capsule pipe msg: %s", utf8Head(body, 200).constData());
    const std::string_view text(body.constData(), std::size_t(body.size()));
    const std::string cmd = capsuleMessageField(text, "cmd");
    if (cmd == "ready") {
        DebugLog::line("[KS] Capsule process ready, sending initial render idle");
        send(capsuleIdleCommand());
    } else if (cmd == "button_click") {
        if (!_state->hotkeyChannelReady)
            return;
        const std::string id = capsuleMessageField(text, "id");
        _hotkey.invokeMethod(QStringLiteral("capsule.button_click"),
                             QVariantMap{{QStringLiteral("id"), QString::fromStdString(id)}});
    } else if (cmd == "hover") {
        if (!_state->hotkeyChannelReady)
            return;
        _hotkey.invokeMethod(
            QStringLiteral("capsule.hover"),
            QVariantMap{{QStringLiteral("hovered"), capsuleMessageField(text, "state") == "on"}});
    }
}

void CapsuleLink::stop() {
    if (_phase == Phase::Stopped)
        return;
    const bool wasStarted = _phase != Phase::Closed || _process;
    _phase = Phase::Stopped;
    _active = false;
    _open = false;
    if (_process && _process->state() != QProcess::NotRunning) {
        DebugLog::line("[KS] Capsule process terminating");
        _process->disconnect(this);
        _process->terminate();
        if (!_process->waitForFinished(_options.terminateWaitMs)) {
            _process->kill();
            _process->waitForFinished(1000);
        }
    }
    if (_client) {
        _client->disconnect(this);
        _client->abort();
        _client->deleteLater();
        _client = nullptr;
    }
    if (_server)
        _server->close();
    _dropQueue();
    if (wasStarted)
        DebugLog::line("[KS] Capsule pipe closed");
}

} // namespace ks
