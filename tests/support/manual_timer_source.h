#pragma once

#include "app/core/timer_source.h"

#include <QPointer>
#include <vector>

namespace ks::test {

// A timer source whose time moves only when a test says so.
class ManualTimerSource final : public TimerSource {
public:
    void singleShot(int ms, QObject* context, std::function<void()> fn) override;
    // Moves time forward to `ms` since creation, firing due timers in order.
    void advanceTo(int ms);
    int now() const { return _now; }
    // Timers not fired yet (including those whose context is gone).
    int pendingCount() const { return int(_pending.size()); }

private:
    struct Pending {
        int due;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    int _now = 0;
    std::vector<Pending> _pending;
};

} // namespace ks::test
