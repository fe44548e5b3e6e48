/*
 * Supplies the default timer source, which hands each one-shot timer straight to Qt's event-loop
 * QTimer.
 */
#include "app/core/timer_source.h"

#include <QTimer>

namespace ks {

namespace {

class SystemTimerSource final : public TimerSource {
public:
    void singleShot(int ms, QObject* context, std::function<void()> fn) override {
        QTimer::singleShot(ms, context, std::move(fn));
    }
};

} // namespace

TimerSource* TimerSource::system() {
    // Built on first call and shared by every caller.
    static SystemTimerSource source;
    return &source;
}

} // namespace ks
