/*
 * Controls MPRIS players for the host. start launches a dedicated QThread that runs an
 * MprisWatcher, which tracks players and reports to the listener, and stop ends that thread.
 * sendCommand turns play/pause, previous and next into D-Bus method calls. The watcher publishes
 * its chosen player in the shared MprisShared state. sendCommand reads that name under the mutex
 * and hands the call to a one-thread pool, so the blocking bus traffic never runs on the caller's
 * thread. When no player is published, the command picks one itself.
 */
#include "platform/linux/media_sessions_mpris.h"

#include "platform/linux/mpris_watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QThread>

namespace ks::platform {

namespace linux_impl {

namespace {

constexpr int kCommandTimeoutMs = 2000;

// A blocking call limited to kCommandTimeoutMs. Error replies come back as messages of another
// type, which the callers check or ignore.
QDBusMessage callPlayer(QDBusConnection& bus, const QString& name, const QString& interface,
                        const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(name, QString::fromLatin1(kMprisPath), interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kCommandTimeoutMs);
}

QString statusOf(QDBusConnection& bus, const QString& name) {
    const QDBusMessage reply =
        callPlayer(bus, name, QString::fromLatin1(kDBusProperties), QStringLiteral("Get"),
                   {QString::fromLatin1(kMprisPlayer), QStringLiteral("PlaybackStatus")});
    // An error or empty reply gives an empty string, which mprisStatus reads as Unknown.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// Without the media thread nobody tracks activity: a playing player, else the first one.
QString findSession(QDBusConnection& bus) {
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("ListNames")),
                 QDBus::Block, kCommandTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QStringList players;
    for (const QString& name : reply.arguments().constFirst().toStringList()) {
        if (name.startsWith(QLatin1String(kMprisPrefix)))
            players << name;
    }
    // Sorting makes the fallback stable: when nothing is playing, the alphabetically first player
    // is used. value(0) yields an empty name when there are no players at all.
    players.sort();
    for (const QString& name : players) {
        if (mprisStatus(statusOf(bus, name)) == PlaybackStatus::Playing)
            return name;
    }
    return players.value(0);
}

void runCommand(MediaCommand command, QString session) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Each task takes the session bus connection on the pool thread. When the bus is not
    // connected, the command is dropped without a report.
    if (!bus.isConnected())
        return;
    // The name was copied when the command was sent, so it may belong to a player that has since
    // left. The call below then gets an error reply.
    if (session.isEmpty())
        session = findSession(bus);
    if (session.isEmpty())
        return;
    QString method;
    switch (command) {
    case MediaCommand::PlayPause:
        // Asked of the player each time: our view of its state may be a moment old.
        method = mprisStatus(statusOf(bus, session)) == PlaybackStatus::Playing
                     ? QStringLiteral("Pause")
                     : QStringLiteral("Play");
        break;
    case MediaCommand::Previous:
        method = QStringLiteral("Previous");
        break;
    case MediaCommand::Next:
        method = QStringLiteral("Next");
        break;
    }
    // The reply is not examined. A player that has gone away, or that rejects the method, leaves
    // nothing to report.
    callPlayer(bus, session, QString::fromLatin1(kMprisPlayer), method);
}

} // namespace

MprisMediaSessions::MprisMediaSessions() : _shared(std::make_shared<MprisShared>()) {
    // One at a time, so quick presses reach the player in the order they were made.
    _commands.setMaxThreadCount(1);
}

MprisMediaSessions::~MprisMediaSessions() {
    stop();
    // Each command ends within its call time-outs.
    _commands.waitForDone();
}

bool MprisMediaSessions::start(MediaListener listener) {
    // exchange makes a second start while running return false without touching the existing
    // thread.
    if (_shared->running.exchange(true))
        return false;
    // The watcher may have ended on its own by clearing running and quitting its thread. That
    // finished QThread is joined here before a new one replaces it.
    _join(); // a thread that ended by itself
    _thread = std::make_unique<QThread>();
    _thread->setObjectName(QStringLiteral("kestrova-smtc"));
    // The name joins this object's address in hex with a generation that rises on every start, so
    // a restart never reuses the connection name of an earlier watcher.
    const QString connectionName = QStringLiteral("kestrova_smtc_%1_%2")
                                       .arg(reinterpret_cast<quintptr>(this), 0, 16)
                                       .arg(++_generation);
    auto* watcher = new MprisWatcher(std::move(listener), _shared, connectionName);
    watcher->moveToThread(_thread.get());
    QObject::connect(_thread.get(), &QThread::started, watcher, &MprisWatcher::run);
    // Deleted on the media thread as it finishes, before wait() returns.
    QObject::connect(_thread.get(), &QThread::finished, watcher, &QObject::deleteLater);
    _thread->start();
    return true;
}

void MprisMediaSessions::stop() {
    // Clearing the flag first makes the watcher's cycle stop its work before quit() ends the event
    // loop.
    _shared->running = false;
    _join();
}

void MprisMediaSessions::_join() {
    if (!_thread)
        return;
    _thread->quit();
    _thread->wait();
    _thread.reset();
}

bool MprisMediaSessions::isRunning() const {
    return _shared->running;
}

void MprisMediaSessions::sendCommand(MediaCommand command) {
    QString session;
    {
        std::lock_guard lock(_shared->mutex);
        session = _shared->current;
    }
    // The session name is captured by value, so the task does not depend on the shared state
    // changing after it is queued.
    _commands.start([command, session] { runCommand(command, session); });
}

} // namespace linux_impl

std::unique_ptr<MediaSessions> createMediaSessions() {
    return std::make_unique<linux_impl::MprisMediaSessions>();
}

} // namespace ks::platform
