#pragma once

#include <QString>
#include <limits>
#include <optional>
#include <variant>

namespace ks {

// What the main process asks of the capsule bar, one type per effect. Optional members are
// fields the command may leave out, where leaving out means "keep the current value" or "use
// the default text"; the others already hold the default a missing field stands for.
namespace capsule_cmd {

// The longest revert a timer in milliseconds can hold (about 24.8 days).
inline constexpr int kMaxDurationSeconds = std::numeric_limits<int>::max() / 1000;

// "hide", and "render" of type "idle" (or of no type).
struct ShowLine {
    bool operator==(const ShowLine&) const = default;
};
// "render" of type "carousel".
struct ShowPill {
    bool operator==(const ShowPill&) const = default;
};
// "update_progress".
struct UpdateProgress {
    std::optional<double> progress;
    bool operator==(const UpdateProgress&) const = default;
};
// "update_music": only the fields present change.
struct UpdateMusic {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<double> progress;
    std::optional<bool> playing;
    bool operator==(const UpdateMusic&) const = default;
};
// "update", and "render" of type "update": city and weather.
struct UpdateData {
    std::optional<QString> city;
    std::optional<QString> temperature;
    std::optional<QString> weatherDescription;
    bool operator==(const UpdateData&) const = default;
};
// "render" of type "listening" or "voice". While `listening`, the pill shows the sound's level
// and a button that ends the recording.
struct Voice {
    QString text;
    bool listening = false;
    bool operator==(const Voice&) const = default;
};
// "update_voice": the loudness of the recording in progress, 0..1 (0 when absent).
struct VoiceLevel {
    double level = 0;
    bool operator==(const VoiceLevel&) const = default;
};
// "render" of type "recording": a desktop recording runs (with its live text and a stop button),
// or it ended.
struct Recording {
    QString text;
    bool active = false;
    bool operator==(const Recording&) const = default;
};
// "render" of type "executing" or "progress".
struct Executing {
    std::optional<QString> text;
    bool operator==(const Executing&) const = default;
};
// "render" of type "result" (success) or "error".
struct Outcome {
    bool success = true;
    std::optional<QString> text;
    bool operator==(const Outcome&) const = default;
};
// "render" of type "status".
struct Status {
    QString text;
    bool success = true;
    int durationSeconds = 5;
    bool operator==(const Status&) const = default;
};
// "render" of type "notify".
struct Notify {
    QString text;
    bool success = true;
    int durationSeconds = 8;
    bool operator==(const Notify&) const = default;
};
// "render" of type "music": every field is replaced.
struct Music {
    QString title;
    QString artist;
    double progress = 0;
    bool playing = false;
    bool operator==(const Music&) const = default;
};

// "render" of type "answer": a chat reply and the question it answers. While the reply still
// streams in, `done` is false and `text` holds what has arrived so far; every command of one
// reply carries the same id and the whole text up to that point.
struct Answer {
    QString id;
    QString question;
    QString text;
    bool done = true;
    int durationSeconds = 10;
    bool operator==(const Answer&) const = default;
};
// "render" of type "confirm": the agent asks before it acts; unanswered, it is denied after
// `seconds` by the main process.
struct Confirm {
    QString id;
    QString command;
    QString description;
    int seconds = 60;
    bool operator==(const Confirm&) const = default;
};
// "render" of type "confirm_closed": the confirmation with that id was answered or timed out.
struct ConfirmClosed {
    QString id;
    bool operator==(const ConfirmClosed&) const = default;
};

} // namespace capsule_cmd

using CapsuleCommand =
    std::variant<capsule_cmd::ShowLine, capsule_cmd::ShowPill, capsule_cmd::UpdateProgress,
                 capsule_cmd::UpdateMusic, capsule_cmd::UpdateData, capsule_cmd::Voice,
                 capsule_cmd::Executing, capsule_cmd::Outcome, capsule_cmd::Status,
                 capsule_cmd::Notify, capsule_cmd::Music, capsule_cmd::Answer, capsule_cmd::Confirm,
                 capsule_cmd::ConfirmClosed, capsule_cmd::VoiceLevel, capsule_cmd::Recording>;

} // namespace ks
