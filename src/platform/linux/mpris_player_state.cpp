/*
 * Turns the loosely typed values that MPRIS players send over D-Bus into a MprisPlayerState:
 * status text, title, artist, track length and position. MprisWatcher updates this state from
 * GetAll replies, PropertiesChanged signals and position polls. Each reader first unwraps a nested
 * QDBusVariant. It then accepts only the value kinds it knows and yields an empty string or 0 for
 * anything else. The state converts into MediaTrack and MediaPlayback for the listener, with
 * progress given as a clamped fraction.
 */
#include "platform/linux/mpris_player_state.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <algorithm>

namespace ks::platform::linux_impl {

namespace {

// Values nested in a variant may arrive wrapped once more.
QVariant unwrap(const QVariant& value) {
    // Only one layer is removed. The callers then check the inner type themselves.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

// xesam:artist is a list of names by the standard; some players send one string instead.
QString artistText(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    // A list such as {"A", "B"} becomes "A, B".
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(QStringLiteral(", "));
    // An array that is still marshalled is demarshalled as a string list. A marshalled value of
    // any other shape yields empty.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto arg = value.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::ArrayType)
            return qdbus_cast<QStringList>(arg).join(QStringLiteral(", "));
        return {};
    }
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return {};
}

QString textOf(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

// mpris:length and Position are int64 microseconds by the standard; players also send
// uint64, int32 or double.
qint64 microsecondsOf(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        // Negative values become 0, so a player that reports -1 gives no length.
        return std::max<qint64>(0, value.toLongLong());
    case QMetaType::Double:
        // Fractions are cut toward zero: 1500.7 gives 1500.
        return std::max<qint64>(0, static_cast<qint64>(value.toDouble()));
    default:
        return 0;
    }
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

PlaybackStatus mprisStatus(const QString& text) {
    if (text == QLatin1String("Playing"))
        return PlaybackStatus::Playing;
    if (text == QLatin1String("Paused"))
        return PlaybackStatus::Paused;
    if (text == QLatin1String("Stopped"))
        return PlaybackStatus::Stopped;
    return PlaybackStatus::Unknown;
}

double mprisProgress(qint64 positionUs, qint64 lengthUs) {
    // A zero or negative length gives 0 before any division, so an unknown length never divides by
    // zero.
    if (lengthUs <= 0 || positionUs <= 0)
        return 0.0;
    // A position past the end clamps to 1: 300 s into a 240 s track gives 1.0, while 60 s gives
    // 0.25.
    return std::clamp(static_cast<double>(positionUs) / static_cast<double>(lengthUs), 0.0, 1.0);
}

QVariantMap mprisDict(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto arg = value.value<QDBusArgument>();
        // A map that is still marshalled is demarshalled. Any other value yields an empty map,
        // which applyMetadata then reads as every field unknown.
        if (arg.currentType() == QDBusArgument::MapType)
            return qdbus_cast<QVariantMap>(arg);
    }
    return {};
}

void MprisPlayerState::apply(const QVariantMap& properties) {
    // Metadata, status and position are each taken only when present. A Metadata entry replaces
    // title, artist and length together.
    if (const auto it = properties.constFind(QStringLiteral("Metadata")); it != properties.cend())
        applyMetadata(mprisDict(*it));
    if (const auto it = properties.constFind(QStringLiteral("PlaybackStatus"));
        it != properties.cend())
        status = textOf(*it);
    if (const auto it = properties.constFind(QStringLiteral("Position")); it != properties.cend())
        positionUs = microsecondsOf(*it);
}

void MprisPlayerState::applyMetadata(const QVariantMap& metadata) {
    // A new Metadata dictionary replaces the old one whole: keys it leaves out are unknown.
    title = textOf(metadata.value(QStringLiteral("xesam:title")));
    artist = artistText(metadata.value(QStringLiteral("xesam:artist")));
    // A missing key yields an invalid QVariant, which microsecondsOf turns into 0.
    lengthUs = microsecondsOf(metadata.value(QStringLiteral("mpris:length")));
}

MediaTrack MprisPlayerState::track() const {
    return {utf8(title), utf8(artist)};
}

MediaPlayback MprisPlayerState::playbackInfo() const {
    return {utf8(title), utf8(artist), playback(), progress()};
}

} // namespace ks::platform::linux_impl
