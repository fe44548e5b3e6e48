#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace ks::test {

class FakeMprisObject;

// A media player on the session bus as the MPRIS standard describes one: it owns the name
// org.mpris.MediaPlayer2.<id>, answers Properties.Get/GetAll for org.mpris.MediaPlayer2.Player,
// signals PropertiesChanged and Seeked, and obeys Play, Pause, PlayPause, Next and Previous
// (recording every method called). Runs on its own bus connection, served by the thread that
// created it, so the code under test reaches it over the real bus.
class FakeMprisPlayer : public QObject {
    Q_OBJECT
public:
    explicit FakeMprisPlayer(const QString& id, QObject* parent = nullptr);
    ~FakeMprisPlayer() override;

    QString busName() const { return _busName; }

    // Takes the bus name; false when the bus or the name is not available.
    bool open();
    // Gives the name up and leaves the bus: to the watcher the player has been closed.
    void close();

    // Each change is signalled as a player would, unless `signal` is false.
    void setTrack(const QString& title, const QStringList& artists, qint64 lengthUs,
                  bool signal = true);
    void setStatus(const QString& status, bool signal = true);
    // Position moves silently, as playback does.
    void setPosition(qint64 positionUs) { _positionUs = positionUs; }
    // A jump in position: signalled by Seeked.
    void seek(qint64 positionUs);

    QString status() const { return _status; }
    qint64 position() const { return _positionUs; }
    QStringList calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }

signals:
    void called(const QString& method);

private:
    friend class FakeMprisObject;
    QVariantMap _metadata() const;
    QVariantMap _properties() const;
    void _emitChanged(const QVariantMap& changed);
    // Handles a Player method; false when the name is unknown.
    bool _invoke(const QString& method);

    QString _busName;
    QString _connectionName;
    QDBusConnection _bus;
    std::unique_ptr<FakeMprisObject> _object;
    bool _open = false;
    QString _title;
    QStringList _artists;
    qint64 _lengthUs = 0;
    qint64 _positionUs = 0;
    QString _status = QStringLiteral("Stopped");
    QStringList _calls;
};

} // namespace ks::test
