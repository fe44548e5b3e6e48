/*
 * Maps the two capsule enums to the strings and render rows the rest of the capsule works with:
 * pillRenderFor gives each pill state its render type, status flag and hold time in seconds, while
 * capsuleModeName and pillStateName give lowercase names.
 */
#include "app/capsule/main/capsule_state.h"

namespace ks {

// Loading and Active share one "progress" row, and only the status and answer rows carry a flag.
// For example, Error gives type "status" with success false, held for 5 s before idle; Idle and
// Music have 0, so they stay until replaced.
std::optional<PillRender> pillRenderFor(PillState state) {
    switch (state) {
    case PillState::Idle:
        return PillRender{QStringLiteral("idle"), std::nullopt, 0};
    case PillState::Loading:
    case PillState::Active:
        return PillRender{QStringLiteral("progress"), std::nullopt, 5};
    case PillState::Success:
        return PillRender{QStringLiteral("status"), true, 5};
    case PillState::Error:
        return PillRender{QStringLiteral("status"), false, 5};
    case PillState::Notify:
        return PillRender{QStringLiteral("notify"), std::nullopt, 8};
    case PillState::Music:
        return PillRender{QStringLiteral("music"), std::nullopt, 0};
    case PillState::Answer:
        return PillRender{QStringLiteral("answer"), true, 10};
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return std::nullopt;
}

QString capsuleModeName(CapsuleMode mode) {
    // Any mode other than Mini, which is Capsule, is named "capsule".
    return mode == CapsuleMode::Mini ? QStringLiteral("mini") : QStringLiteral("capsule");
}

QString pillStateName(PillState state) {
    switch (state) {
    case PillState::Idle:
        return QStringLiteral("idle");
    case PillState::Loading:
        return QStringLiteral("loading");
    case PillState::Active:
        return QStringLiteral("active");
    case PillState::Success:
        return QStringLiteral("success");
    case PillState::Error:
        return QStringLiteral("error");
    case PillState::Notify:
        return QStringLiteral("notify");
    case PillState::Music:
        return QStringLiteral("music");
    case PillState::Answer:
        return QStringLiteral("answer");
    }
    // An empty name for a value outside the enumerators.
    return {};
}

} // namespace ks
