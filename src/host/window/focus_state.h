#pragma once

#include "platform/platform.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace ks {

class WindowState;

// The card's focus behaviour: the focus-loss rules that decide when the application module is
// asked to collapse the card, the card placements with their grace periods, and forced
// foreground. Every time comes from one injected monotonic clock (milliseconds) so the rules
// can be driven step by step. Called from the UI thread and from the focus poll thread; the
// shared flags are atomics in WindowState.
class FocusState {
public:
    struct Deps {
        WindowState* state = nullptr;
        platform::NativeWindowOps* ops = nullptr;
        platform::Screens* screens = nullptr;
        platform::ForegroundInfo* foreground = nullptr;
        // This process's top-level window; 0 before it exists and after shutdown.
        std::function<platform::WindowHandle()> window;
        // The capsule process id, 0 when unknown (always in the capsule process itself).
        std::function<std::int64_t()> capsulePid;
        // Sends esc_collapse to the application module; false when it could not be sent.
        std::function<bool()> dispatchCollapse;
        // Arms the focus retry timer (milliseconds).
        std::function<void(int)> armFocusRetry;
        std::function<std::uint64_t()> now; // default: the debug log's tick
        // Runs window operations of the poll thread on the window's thread; direct when unset.
        std::function<void(std::function<void()>)> onWindowThread;
    };

    // Where a deactivation was seen; only the log texts differ.
    enum class Layer { Interceptor, Handler };
    enum class Placement { Hotkey, Activate };

    explicit FocusState(Deps deps);

    std::uint64_t now() const { return _d.now(); }

    void onActivated();
    // The window lost activation to `gained` (0 when the system did not say).
    void onDeactivated(platform::WindowHandle gained, Layer layer);
    void onApplicationActive(bool active);
    // One cycle of the focus poll thread.
    void pollOnce();

    // Shows the card on the monitor under the cursor and brings it forward.
    void placeCard(Placement variant);
    // 1-3: the level that brought the window forward; 0: it stayed where it was.
    int forceForeground(platform::WindowHandle w);
    // Gives the keyboard focus to the window's content.
    void focusView(platform::WindowHandle w);

private:
    bool _inGrace(std::uint64_t now) const;
    bool _isCapsule(platform::WindowHandle w) const;
    bool _dispatch();
    // Sends esc_collapse and records it; logs `failedLine` when it could not be sent.
    void _collapse(std::uint64_t now, const char* failedLine);
    // The capsule took the focus: that is the user working with it, not leaving.
    void _extendGuardForCapsule(std::uint64_t now);

    Deps _d;
};

// The safety net behind the activation events: every 200 ms it compares the foreground window
// with ours and applies FocusState::pollOnce. One per process; stop() joins it.
class FocusPoll {
public:
    explicit FocusPoll(FocusState* focus, int intervalMs = 200);
    ~FocusPoll();
    void start();
    void stop();
    bool running() const { return _thread.joinable(); }

private:
    void _run();

    FocusState* _focus;
    int _intervalMs;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
};

} // namespace ks
