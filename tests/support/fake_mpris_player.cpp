/*
 * Puts a fake MPRIS player on D-Bus. FakeMprisObject, registered at the player path, turns calls
 * into reads of the player's state or into _invoke, and replies to each message itself, with
 * UnknownMethod for anything it does not know. FakeMprisPlayer owns that object and a named bus
 * connection: open registers the object and then the name, close undoes both. Setters change
 * fields and, while open, send PropertiesChanged or Seeked.
 */
#include "support/fake_mpris_player.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace ks::test {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

class FakeMprisObject : public QDBusVirtualObject {
public:
    explicit FakeMprisObject(FakeMprisPlayer* player) : _p(player) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.mpris.MediaPlayer2.Player\">"
            "<method name=\"Play\"/><method name=\"Pause\"/><method name=\"PlayPause\"/>"
            "<method name=\"Next\"/><method name=\"Previous\"/>"
            "<signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>"
            "<property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>"
            "<property name=\"Metadata\" type=\"a{sv}\" access=\"read\"/>"
            "<property name=\"Position\" type=\"x\" access=\"read\"/>"
            "</interface>");
    }

    // Returns true for every message, so no other handler sees calls to this path. Get and GetAll
    // accept only the player interface; Get also needs a known name, so Get(Player, "Volume")
    // fails. A call with no interface is taken as a Player method.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList args = message.arguments();
        if (message.interface() == kProperties && message.member() == QLatin1String("GetAll")) {
            if (args.value(0).toString() != kPlayer)
                return fail(message, connection);
            return answer(message, connection, {QVariant::fromValue(_p->_properties())});
        }
        if (message.interface() == kProperties && message.member() == QLatin1String("Get")) {
            const QVariantMap properties = _p->_properties();
            const QString name = args.value(1).toString();
            if (args.value(0).toString() != kPlayer || !properties.contains(name))
                return fail(message, connection);
            // Get replies with a variant, so the value is wrapped in QDBusVariant to be marshalled
            // as type v.
            return answer(message, connection,
                          {QVariant::fromValue(QDBusVariant(properties.value(name)))});
        }
        if (message.interface() == kPlayer || message.interface().isEmpty()) {
            if (!_p->_invoke(message.member()))
                return fail(message, connection);
            return answer(message, connection, {});
        }
        return fail(message, connection);
    }

private:
    static bool answer(const QDBusMessage& message, const QDBusConnection& connection,
                       const QVariantList& values) {
        QDBusConnection(connection).send(message.createReply(values));
        return true;
    }
    static bool fail(const QDBusMessage& message, const QDBusConnection& connection) {
        QDBusConnection(connection)
            .send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

    FakeMprisPlayer* _p;
};

// Names derive from id, so players with different ids coexist; _bus is only a handle by name until
// open connects it.
FakeMprisPlayer::FakeMprisPlayer(const QString& id, QObject* parent)
    : QObject(parent), _busName(QStringLiteral("org.mpris.MediaPlayer2.") + id),
      _connectionName(QStringLiteral("fake_mpris_") + id), _bus(_connectionName),
      _object(std::make_unique<FakeMprisObject>(this)) {}

FakeMprisPlayer::~FakeMprisPlayer() {
    close();
}

// Does nothing more while open. On either registration failure the named connection is dropped, so
// a later open starts afresh.
bool FakeMprisPlayer::open() {
    if (_open)
        return true;
    _bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName);
    if (!_bus.isConnected())
        return false;
    if (!_bus.registerVirtualObject(kPath, _object.get()) || !_bus.registerService(_busName)) {
        QDBusConnection::disconnectFromBus(_connectionName);
        return false;
    }
    _open = true;
    return true;
}

void FakeMprisPlayer::close() {
    if (!_open)
        return;
    _open = false;
    _bus.unregisterService(_busName);
    _bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(_connectionName);
}

// The track id is always present; title, artists and length only when set, e.g. a length of 0
// leaves mpris:length out, while an empty but non-null title is still sent.
QVariantMap FakeMprisPlayer::_metadata() const {
    QVariantMap metadata{{QStringLiteral("mpris:trackid"),
                          QVariant::fromValue(QDBusObjectPath("/kestrova/track/1"))}};
    if (!_title.isNull())
        metadata.insert(QStringLiteral("xesam:title"), _title);
    if (!_artists.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), _artists);
    if (_lengthUs > 0)
        metadata.insert(QStringLiteral("mpris:length"), _lengthUs);
    return metadata;
}

QVariantMap FakeMprisPlayer::_properties() const {
    return {{QStringLiteral("PlaybackStatus"), _status},
            {QStringLiteral("Metadata"), _metadata()},
            {QStringLiteral("Position"), _positionUs},
            {QStringLiteral("CanPlay"), true},
            {QStringLiteral("CanPause"), true}};
}

// Sent only while open; the trailing empty list names no invalidated properties.
void FakeMprisPlayer::_emitChanged(const QVariantMap& changed) {
    if (!_open)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    signal << kPlayer << changed << QStringList();
    _bus.send(signal);
}

// A new track resets the position to 0, but only Metadata is signalled.
void FakeMprisPlayer::setTrack(const QString& title, const QStringList& artists, qint64 lengthUs,
                               bool signal) {
    _title = title;
    _artists = artists;
    _lengthUs = lengthUs;
    _positionUs = 0;
    if (signal)
        _emitChanged({{QStringLiteral("Metadata"), _metadata()}});
}

void FakeMprisPlayer::setStatus(const QString& status, bool signal) {
    _status = status;
    if (signal)
        _emitChanged({{QStringLiteral("PlaybackStatus"), _status}});
}

// Stored even while closed; Seeked is sent only while open.
void FakeMprisPlayer::seek(qint64 positionUs) {
    _positionUs = positionUs;
    if (!_open)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kPlayer, QStringLiteral("Seeked"));
    signal << _positionUs;
    _bus.send(signal);
}

// Stop is accepted though introspect does not list it. Next and Previous are only recorded. Status
// changes go through setStatus with signalling on, so PlayPause from Playing sends
// PropertiesChanged with Paused.
bool FakeMprisPlayer::_invoke(const QString& method) {
    static const QStringList known{QStringLiteral("Play"),      QStringLiteral("Pause"),
                                   QStringLiteral("PlayPause"), QStringLiteral("Next"),
                                   QStringLiteral("Previous"),  QStringLiteral("Stop")};
    if (!known.contains(method))
        return false;
    _calls << method;
    if (method == QLatin1String("Play"))
        setStatus(QStringLiteral("Playing"));
    else if (method == QLatin1String("Pause"))
        setStatus(QStringLiteral("Paused"));
    else if (method == QLatin1String("PlayPause"))
        setStatus(_status == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                      : QStringLiteral("Playing"));
    else if (method == QLatin1String("Stop"))
        setStatus(QStringLiteral("Stopped"));
    emit called(method);
    return true;
}

} // namespace ks::test
