#pragma once

#include <QObject>
#include <functional>

namespace ks {

// Where one-shot timers come from. Screens with visible timings take one so tests can move
// time by hand; the default is the event loop's own timers.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Runs fn after ms milliseconds on context's thread, unless context is gone by then.
    virtual void singleShot(int ms, QObject* context, std::function<void()> fn) = 0;
    static TimerSource* system();
};

} // namespace ks
