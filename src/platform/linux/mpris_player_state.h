#pragma once

#include "platform/media_sessions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace ks::platform::linux_impl {

inline constexpr char kMprisPrefix[] = "org.mpris.MediaPlayer2.";
inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kMprisPlayer[] = "org.mpris.MediaPlayer2.Player";
inline constexpr char kDBusProperties[] = "org.freedesktop.DBus.Properties";

// "Playing", "Paused", "Stopped"; every other text (or none) is Unknown.
PlaybackStatus mprisStatus(const QString& text);

// Position over length as a fraction in 0..1; 0 when the length is not positive.
double mprisProgress(qint64 positionUs, qint64 lengthUs);

// A D-Bus dictionary as it comes out of a message: already a map, or still marshalled.
QVariantMap mprisDict(const QVariant& value);

// What we know of one player's org.mpris.MediaPlayer2.Player properties.
struct MprisPlayerState {
    QString title;
    QString artist;
    QString status; // as the player sends it; empty until read
    qint64 lengthUs = 0;
    qint64 positionUs = 0;

    // Takes the properties present in a GetAll reply or a PropertiesChanged signal; the rest
    // stay as they were. Values of the wrong kind read as empty / 0.
    void apply(const QVariantMap& properties);
    // Reads the Metadata dictionary (xesam:title, xesam:artist, mpris:length).
    void applyMetadata(const QVariantMap& metadata);

    PlaybackStatus playback() const { return mprisStatus(status); }
    double progress() const { return mprisProgress(positionUs, lengthUs); }
    MediaTrack track() const;
    MediaPlayback playbackInfo() const;
};

} // namespace ks::platform::linux_impl
