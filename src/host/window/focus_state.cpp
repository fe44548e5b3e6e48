/*
 * Implements the rules for when focus loss collapses the card. Activation events and a periodic
 * poll both decide whether to send esc_collapse, and they share the flags in WindowState. Those
 * flags keep it to one collapse per loss and let the poll retry a send that failed. Focus moving
 * to the capsule process counts as the user working with it and pushes the blur guard forward.
 * placeCard positions and shows the card, opens a grace window and forces it forward. FocusPoll
 * runs pollOnce on its own thread at a fixed interval until stop() joins it.
 */
#include "host/window/focus_state.h"

#include "host/debug_log.h"
#include "host/window/window_placement.h"
#include "host/window/window_state.h"

#include <chrono>

namespace ks {

namespace {

// Capsule focus pushes the blur guard this far past now.
constexpr std::uint64_t kCapsuleGuardMs = 3000;
// Minimum gap between attempts to take focus back from the capsule while the card is expanded.
constexpr std::uint64_t kGrabBackIntervalMs = 3000;
// Minimum gap between the poll's retries of a collapse that could not be sent.
constexpr std::uint64_t kRetryIntervalMs = 500;
// placeCard sets blurGuard this far ahead; the poll's retry path waits until now reaches
// blurGuard.
constexpr std::uint64_t kPlacementGraceMs = 1500;

// Signed gap for the logs: guard 4500 and now 3000 give 1500, and a guard already passed gives a
// negative number.
long long signedDiff(std::uint64_t a, std::uint64_t b) {
    return static_cast<long long>(a) - static_cast<long long>(b);
}

// Turns a handle into a pointer for %p logging.
const void* asPtr(platform::WindowHandle w) {
    return reinterpret_cast<const void*>(w);
}

} // namespace

// Fills unset hooks so later calls need no null checks: the debug log's tick as the clock, pid 0
// (never matches the capsule) and window 0 (treated as no window).
FocusState::FocusState(Deps deps) : _d(std::move(deps)) {
    if (!_d.now)
        _d.now = [] {
            return DebugLog::tickMs();
        };
    if (!_d.capsulePid)
        _d.capsulePid = [] {
            return std::int64_t{0};
        };
    if (!_d.window)
        _d.window = [] {
            return platform::WindowHandle{0};
        };
}

bool FocusState::_inGrace(std::uint64_t now) const {
    return _d.state->inGrace(now);
}

// Compares the process of w's root window with the capsule pid; a zero pid, a zero handle or
// missing foreground info never matches.
bool FocusState::_isCapsule(platform::WindowHandle w) const {
    const std::int64_t capsule = _d.capsulePid();
    if (!capsule || !w || !_d.foreground)
        return false;
    return _d.foreground->processId(_d.foreground->root(w)) == capsule;
}

// A missing dispatcher counts the same as a failed send.
bool FocusState::_dispatch() {
    return _d.dispatchCollapse && _d.dispatchCollapse();
}

// On success it records the send time, which spaces the poll's retries. On failure
// collapseDispatched stays clear, so the retry path in pollOnce picks the collapse up.
void FocusState::_collapse(std::uint64_t now, const char* failedLine) {
    WindowState& s = *_d.state;
    if (_dispatch()) {
        s.collapseDispatched = true;
        s.lastCollapseAt = now;
    } else {
        // collapse_dispatched stays false, so the poll tries again.
        DebugLog::line(failedLine);
    }
}

// Example: capsule focus at 10000 sets the guard to 13000. Clearing collapseDispatched re-arms the
// collapse for a later loss.
void FocusState::_extendGuardForCapsule(std::uint64_t now) {
    _d.state->blurGuard = now + kCapsuleGuardMs;
    _d.state->collapseDispatched = false;
}

// A new activation re-arms the collapse, so the next loss may send esc_collapse again.
void FocusState::onActivated() {
    DebugLog::line("[KS] WM_ACTIVATE: GAINED focus");
    _d.state->everActivated = true;
    _d.state->collapseDispatched = false;
}

// Stops at the first rule that rules out a collapse, in this order: never activated, in grace,
// unknown gainer, focus staying in the card or its process, capsule, already sent. It collapses
// only when the card is expanded and blurHide is set.
void FocusState::onDeactivated(platform::WindowHandle gained, Layer layer) {
    WindowState& s = *_d.state;
    const bool handler = layer == Layer::Handler;
    if (!s.everActivated) {
        DebugLog::line("[KS] WM_ACTIVATE: LOST focus (never activated, skip collapse)");
        return;
    }
    const std::uint64_t now = _d.now();
    const bool grace = _inGrace(now);
    DebugLog::line(grace ? "[KS] WM_ACTIVATE: LOST focus (in grace)"
                         : "[KS] WM_ACTIVATE: LOST focus (no grace)");
    if (grace)
        return;
    // Without the gaining window it cannot tell a move inside the card from a real loss, so it
    // does nothing here.
    if (!gained) {
        DebugLog::line(handler ? "[KS] WM_ACTIVATE MH: LOST focus but lparam NULL, skip collapse"
                               : "[KS] WM_ACTIVATE: LOST focus but lparam NULL, skip collapse");
        return;
    }
    const platform::WindowHandle self = _d.window();
    if (_d.foreground && self) {
        const platform::WindowHandle selfRoot = _d.foreground->root(self);
        const platform::WindowHandle gainedRoot = _d.foreground->root(gained);
        // Focus moving inside the card (a drop-down of the view) is not leaving it.
        if (gainedRoot == selfRoot || gainedRoot == self)
            return;
        // A pid of 0 never counts as the same process.
        const std::int64_t selfPid = _d.foreground->processId(selfRoot);
        if (selfPid != 0 && selfPid == _d.foreground->processId(gainedRoot))
            return;
    }
    if (_isCapsule(gained)) {
        DebugLog::line("[KS] WM_ACTIVATE: capsule process gained focus, extending blur_guard");
        _extendGuardForCapsule(now);
        return;
    }
    // One collapse per loss; onActivated, placeCard, the capsule guard and a regained focus clear
    // the flag again.
    if (s.collapseDispatched)
        return;
    if (s.cardExpanded && s.blurHide) {
        const std::uint64_t guard = s.blurGuard;
        DebugLog::format(handler ? "[KS] WM_ACTIVATE MessageHandler: dispatching esc_collapse "
                                   "guard=%llu now=%llu diff=%lld"
                                 : "[KS] WM_ACTIVATE SubclassProc: dispatching esc_collapse "
                                   "guard=%llu now=%llu diff=%lld",
                         static_cast<unsigned long long>(guard),
                         static_cast<unsigned long long>(now), signedDiff(guard, now));
        _collapse(now, handler ? "[KS] WM_ACTIVATE MessageHandler: esc_collapse dispatch "
                                 "FAILED, will retry in poll"
                               : "[KS] WM_ACTIVATE: esc_collapse dispatch FAILED (channel not "
                                 "ready), will retry in poll");
        return;
    }
    DebugLog::format("[KS] WM_ACTIVATE: skip collapse: card=%d blur_hide=%d voice=%d",
                     s.cardExpanded ? 1 : 0, s.blurHide ? 1 : 0, 0);
}

// The application-wide form of onDeactivated. With no gaining window it skips the card, process
// and capsule checks, keeping only the activation, grace, already-sent and expanded/blurHide
// rules.
void FocusState::onApplicationActive(bool active) {
    WindowState& s = *_d.state;
    if (active) {
        DebugLog::line("[KS] WM_ACTIVATEAPP: active");
        s.collapseDispatched = false;
        return;
    }
    if (!s.everActivated) {
        DebugLog::line("[KS] WM_ACTIVATEAPP: inactive (never activated, skip collapse)");
        return;
    }
    const std::uint64_t now = _d.now();
    const bool grace = _inGrace(now);
    DebugLog::line(grace ? "[KS] WM_ACTIVATEAPP: inactive (in grace)"
                         : "[KS] WM_ACTIVATEAPP: inactive (no grace)");
    if (grace || s.collapseDispatched || !s.cardExpanded || !s.blurHide)
        return;
    DebugLog::line("[KS] WM_ACTIVATEAPP: dispatching esc_collapse");
    _collapse(now, "[KS] WM_ACTIVATEAPP: esc_collapse dispatch FAILED, will retry in poll");
}

// Runs on the poll thread and sorts the foreground into three cases. Our window or one sharing its
// root means focus is held. The capsule means the guard is pushed, or focus is taken back when
// expanded. Anything else is a loss, and it counts as fresh only when the previous cycle had
// focus.
void FocusState::pollOnce() {
    WindowState& s = *_d.state;
    const platform::WindowHandle self = _d.window();
    if (!self || !_d.foreground)
        return;
    const std::uint64_t now = _d.now();
    const platform::WindowHandle fg = _d.foreground->foreground();
    // A foreground of 0 counts as not focused and falls through to the loss branches.
    const bool focused =
        fg != 0 && (fg == self || _d.foreground->root(fg) == _d.foreground->root(self));
    if (focused) {
        if (!s.pollHadFocus) {
            s.everActivated = true;
            s.collapseDispatched = false;
            DebugLog::line("[KS] BLUR_POLL: gained focus");
        }
        s.pollHadFocus = true;
        return;
    }
    // While collapsed only the guard moves. While expanded it also takes focus back at most once
    // per kGrabBackIntervalMs: after a grab at 10000 the next one comes at 13001, not at 12000. A
    // lastGrabAt of 0 means never.
    if (_isCapsule(fg)) {
        if (!s.cardExpanded) {
            _extendGuardForCapsule(now);
            DebugLog::line("[KS] BLUR_POLL: capsule has focus, extending blur_guard");
        } else {
            const std::uint64_t lastGrab = s.lastGrabAt;
            if (lastGrab == 0 || now - lastGrab > kGrabBackIntervalMs) {
                s.lastGrabAt = now;
                DebugLog::line(
                    "[KS] BLUR_POLL: capsule fg while expanded, grab back (rate-limited)");
                if (_d.onWindowThread)
                    _d.onWindowThread([this, self] { forceForeground(self); });
                else
                    forceForeground(self);
            }
            _extendGuardForCapsule(now);
        }
        // Clearing pollHadFocus means moving from the capsule to another window is not a fresh
        // loss; only the retry path below can collapse then.
        s.pollHadFocus = false;
        return;
    }
    if (!s.pollHadFocus || !s.everActivated) {
        // Not a fresh loss: only a collapse that could not be sent earlier is tried again.
        const std::uint64_t last = s.lastCollapseAt;
        // A retry needs every collapse condition, the guard passed and kRetryIntervalMs since the
        // last attempt: a send at 5000 allows a retry at 5500 but not at 5400. lastCollapseAt is
        // written even when the send fails, which spaces the next retry.
        if (!s.collapseDispatched && s.everActivated && s.cardExpanded && s.blurHide &&
            now >= s.blurGuard && (last == 0 || now - last >= kRetryIntervalMs)) {
            s.lastCollapseAt = now;
            DebugLog::line("[KS] BLUR_POLL: retrying esc_collapse (dispatch lost earlier)");
            if (_dispatch())
                s.collapseDispatched = true;
        }
    } else if (_inGrace(now)) {
        DebugLog::line("[KS] BLUR_POLL: lost focus (in grace)");
    } else {
        DebugLog::line("[KS] BLUR_POLL: lost focus (no grace)");
        if (s.collapseDispatched) {
            // Already asked since the last activation.
        } else if (!s.cardExpanded || !s.blurHide) {
            DebugLog::format("[KS] BLUR_POLL: skip collapse: card=%d blur_hide=%d",
                             s.cardExpanded ? 1 : 0, s.blurHide ? 1 : 0);
        } else {
            const std::uint64_t guard = s.blurGuard;
            DebugLog::format("[KS] BLUR_POLL: dispatching esc_collapse guard=%llu now=%llu "
                             "diff=%lld",
                             static_cast<unsigned long long>(guard),
                             static_cast<unsigned long long>(now), signedDiff(guard, now));
            _collapse(now, "[KS] BLUR_POLL: esc_collapse dispatch FAILED, will retry");
        }
    }
    // Every loss branch ends here, so the next cycle treats this one as already lost.
    s.pollHadFocus = false;
}

// Sizes the card from the window's scale and current frame and positions it on the monitor under
// the cursor. It then shows it topmost, fits it to the monitor, resets the state for a freshly
// expanded card and forces it forward. The Hotkey variant differs in its logging, a second
// foreground request and arming the focus retry.
void FocusState::placeCard(Placement variant) {
    const platform::WindowHandle w = _d.window();
    const bool hotkey = variant == Placement::Hotkey;
    if (!hotkey)
        DebugLog::line("[KS] kActivateMsg received");
    if (!w || !_d.ops || !_d.screens) {
        if (!hotkey)
            DebugLog::line("[KS] kActivateMsg: hwnd is NULL!");
        return;
    }
    WindowState& s = *_d.state;
    const double scale = _d.ops->scale(w);
    const WindowPlacement::Size size =
        WindowPlacement::cardSize(scale, s.sizeSet, _d.ops->frameRect(w));
    const std::optional<platform::Monitor> monitor = _d.screens->underCursor();
    const platform::Point pos = WindowPlacement::cardPosition(monitor, size);
    const platform::Rect work = monitor ? monitor->work : platform::Rect{};
    if (hotkey) {
        // The logged dpi is scale times 96, rounded: scale 1.25 logs 120, 1.5 logs 144.
        DebugLog::format("[KS] WM_HOTKEY expand: dpi=%u scale=%.2f pw=%d ph=%d work=(%d,%d,%d,%d) "
                         "pos=(%d,%d)",
                         static_cast<unsigned>(scale * 96.0 + 0.5), scale, size.width, size.height,
                         work.left, work.top, work.right, work.bottom, pos.x, pos.y);
    } else {
        for (const platform::Monitor& m : _d.screens->monitors()) {
            DebugLog::format("[KS] ENUM mon: (%d,%d,%d,%d) work=(%d,%d,%d,%d) primary=%d",
                             m.bounds.left, m.bounds.top, m.bounds.right, m.bounds.bottom,
                             m.work.left, m.work.top, m.work.right, m.work.bottom,
                             m.primary ? 1 : 0);
        }
        DebugLog::format("[KS] kActivate primary work=(%d,%d,%d,%d) pos=(%d,%d)", work.left,
                         work.top, work.right, work.bottom, pos.x, pos.y);
    }
    _d.ops->setGeometry(w, platform::Rect{pos.x, pos.y, pos.x + size.width, pos.y + size.height});
    _d.ops->setTopMost(w, true);
    _d.ops->show(w, false);
    WindowPlacement::fitToMonitor(*_d.ops, *_d.screens, w);
    if (hotkey) {
        const platform::Rect r = _d.ops->frameRect(w).value_or(platform::Rect{});
        DebugLog::format("[KS] WM_HOTKEY after SetWindowPos+Clamp: rect=(%d,%d,%d,%d)", r.left,
                         r.top, r.right, r.bottom);
    }

    // Shown at 20000, the guard becomes 21500 for the poll's retry path. Setting everActivated and
    // clearing collapseDispatched lets the first loss after that collapse even if no activation
    // event arrived.
    const std::uint64_t now = _d.now();
    s.blurGuard = now + kPlacementGraceMs;
    s.collapseDispatched = false;
    s.shownAt = now;
    s.cardExpanded = true;
    s.comboActive = false;
    s.everActivated = true;

    forceForeground(w);
    if (hotkey) {
        // The window manager may still be mapping the window; a second request sticks more often.
        forceForeground(w);
        s.focusRetries = 0;
        if (_d.armFocusRetry)
            _d.armFocusRetry(500);
    }
}

// Returns the level the ops report, 1 to 3 on success, and moves keyboard focus to the content
// only then; any other value is logged with the current foreground and returned as 0. The nested
// logs replay the escalation from that one value: level 3 first logs that levels 1 and 2 failed.
int FocusState::forceForeground(platform::WindowHandle w) {
    if (!w || !_d.ops)
        return 0;
    const int level = _d.ops->forceForeground(w);
    if (level == 1) {
        DebugLog::line("[KS] ForceForeground: level 1 OK");
    } else {
        DebugLog::line("[KS] ForceForeground: level 1 FAILED, trying level 2");
        if (level == 2) {
            DebugLog::line("[KS] ForceForeground: level 2 OK");
        } else {
            DebugLog::line("[KS] ForceForeground: level 2 FAILED, trying level 3 (alt-hack)");
            if (level == 3) {
                DebugLog::line("[KS] ForceForeground: level 3 OK (alt-hack)");
            } else {
                const platform::WindowHandle fg = _d.foreground ? _d.foreground->foreground() : 0;
                DebugLog::format("[KS] ForceForeground: ALL FAILED, fg=%p self=%p", asPtr(fg),
                                 asPtr(w));
                return 0;
            }
        }
    }
    focusView(w);
    return level;
}

void FocusState::focusView(platform::WindowHandle w) {
    if (!w || !_d.ops)
        return;
    // The content is drawn into the top-level window itself; there is no separate view window.
    _d.ops->focus(w);
    // The foreground read after focusing goes into the log, showing whether the request took.
    const platform::WindowHandle fg = _d.foreground ? _d.foreground->foreground() : 0;
    DebugLog::format("[KS] FocusView: no child, focused top-level %p, focus=%p", asPtr(w),
                     asPtr(fg));
}

FocusPoll::FocusPoll(FocusState* focus, int intervalMs) : _focus(focus), _intervalMs(intervalMs) {}

FocusPoll::~FocusPoll() {
    stop();
}

// A second start while running does nothing. _stop is reset under the lock before the thread
// starts, so an earlier stop() does not end the new thread at once.
void FocusPoll::start() {
    if (_thread.joinable())
        return;
    {
        std::lock_guard lock(_mutex);
        _stop = false;
    }
    _thread = std::thread([this] { _run(); });
}

// Sets the flag under the mutex before notifying, so the thread cannot miss it between its check
// and its wait, then joins; it does nothing when not running.
void FocusPoll::stop() {
    if (!_thread.joinable())
        return;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

// Waits one interval, or until stop, before each poll, so the first poll comes one interval after
// start. The mutex is released around pollOnce so stop() can set the flag meanwhile, and the loop
// checks it again after relocking.
void FocusPoll::_run() {
    DebugLog::line("[KS] BlurPollThread: started");
    std::unique_lock lock(_mutex);
    while (!_stop) {
        if (_wake.wait_for(lock, std::chrono::milliseconds(_intervalMs), [this] { return _stop; }))
            break;
        lock.unlock();
        _focus->pollOnce();
        lock.lock();
    }
    DebugLog::line("[KS] BlurPollThread: stopped");
}

} // namespace ks
