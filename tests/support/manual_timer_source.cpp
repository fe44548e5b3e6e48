/*
 * Keeps timers in an unsorted list and fires them by due time only when advanceTo moves the clock.
 */
#include "support/manual_timer_source.h"

#include <algorithm>

namespace ks::test {

void ManualTimerSource::singleShot(int ms, QObject* context, std::function<void()> fn) {
    _pending.push_back({_now + ms, context, std::move(fn)});
}

// Each round fires the earliest timer with now set to its due time, so a timer a callback adds
// fires in the same call if due by ms. Ties go to the timer added first; timers whose context is
// gone are dropped unfired.
void ManualTimerSource::advanceTo(int ms) {
    while (true) {
        auto next =
            std::min_element(_pending.begin(), _pending.end(),
                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
        if (next == _pending.end() || next->due > ms)
            break;
        Pending fired = std::move(*next);
        _pending.erase(next);
        _now = fired.due;
        if (fired.context)
            fired.fn();
    }
    _now = ms;
}

} // namespace ks::test
