#pragma once

#include "app/capsule/main/capsule_cards.h"

#include <QString>
#include <functional>

namespace ks {

// The static facade through which chat, tools and the media service show progress and
// results on the capsule. Every operation does nothing while no capsule controller exists.
class CapsuleAPI {
public:
    static void idle();
    // An empty text is replaced by the default text of the state.
    static void loading(const QString& text = QString());
    static void success(const QString& text = QString());
    static void error(const QString& text = QString());
    static void notify(const QString& text);
    static void music(const QString& title, const QString& artist, double progress);
    static void updateProgress(double progress);
    static void musicPlaying(bool playing);
    // A chat reply (or as much of it as has streamed) on the pill, opening into the card.
    static void answer(const AnswerCard& card);
    // A confirmation in the card; `decided` runs at most once, with the user's answer. Without
    // a controller nothing is shown and nothing runs: the time-out decides.
    static void confirm(const ConfirmCard& card, std::function<void(bool allow)> decided);
    static void closeConfirm(const QString& id);
    // While set, a click on the capsule's button `id` runs `action` (the voice pill's stop);
    // an empty action takes it away. Without a controller nothing is set.
    static void setButton(const QString& id, std::function<void()> action);

    // The text shown for `key` when a caller gives none: the capsule text of the current
    // controller's catalogue, else the Chinese one.
    static QString defaultText(const QString& key);
};

} // namespace ks
