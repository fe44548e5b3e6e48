#pragma once

#include <QString>

namespace ks {

// The static facade through which chat, tools and the media service show progress and
// results on the capsule. Every operation does nothing while no capsule controller exists;
// until the controller lands, calls are only traced.
class CapsuleAPI {
public:
    static void idle();
    static void loading(const QString& text = QString());
    static void success(const QString& text = QString());
    static void error(const QString& text = QString());
    static void notify(const QString& text);
    static void music(const QString& title, const QString& artist, double progress);
    static void updateProgress(double progress);
};

} // namespace ks
