#pragma once

#include <QString>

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

    // The text shown for `key` when a caller gives none: the capsule text of the current
    // controller's catalogue, else the Chinese one.
    static QString defaultText(const QString& key);
};

} // namespace ks
