#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace ks {

// What the main window shows: the launcher (`Mini`) or nothing while only the capsule bar is
// visible (`Capsule`).
enum class CapsuleMode { Capsule, Mini };

// `Answer`: a chat reply on the pill, which opens into the card.
enum class PillState { Idle, Loading, Active, Success, Error, Notify, Music, Answer };

// How a pill state is drawn by the capsule process: the render type sent to the host, the
// success flag of "status" pills, and how long the pill stays before it falls back to idle
// (0: until replaced).
struct PillRender {
    QString type;
    std::optional<bool> success;
    int durationS = 0;
};

// The fixed render table; every pill state has a row.
std::optional<PillRender> pillRenderFor(PillState state);

QString capsuleModeName(CapsuleMode mode);
QString pillStateName(PillState state);

} // namespace ks

// Declared beside the enums so every user sees the same metatype before its first use.
Q_DECLARE_METATYPE(ks::CapsuleMode)
Q_DECLARE_METATYPE(ks::PillState)
