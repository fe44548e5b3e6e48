#pragma once

#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ks {

// The window flags of one host process, shared by the channel handlers (UI thread), the focus
// rules and background threads. Single flags are atomics and need no lock; the hit rectangle
// is four values and has its own.
class WindowState {
public:
    std::atomic<bool> cardExpanded{false};
    std::atomic<bool> blurHide{false};
    std::atomic<std::uint64_t> blurGuard{0}; // tick ms; focus loss before it is ignored
    std::atomic<bool> everActivated{false};
    std::atomic<bool> collapseDispatched{false};
    std::atomic<std::uint64_t> shownAt{0};
    std::atomic<std::uint64_t> lastCollapseAt{0};
    std::atomic<std::uint64_t> lastGrabAt{0};
    std::atomic<bool> pollHadFocus{false};
    std::atomic<int> focusRetries{0};
    std::atomic<bool> sizeSet{false};
    std::atomic<bool> clickThrough{false};
    std::atomic<bool> comboActive{false};
    std::atomic<bool> escHeld{false};
    std::atomic<bool> hotkeyChannelReady{false};
    std::atomic<bool> isMain{false};
    // The user's "关闭到托盘" and "最小化到托盘", as the application last said; off until
    // it says (KS_CLOSE_TO_TRAY / KS_MINIMIZE_TO_TRAY, when set, decide instead).
    std::atomic<bool> closeToTray{false};
    std::atomic<bool> minimizeToTray{false};

    platform::Rect hitRect() const;
    void setHitRect(const platform::Rect& r);

    bool inGrace(std::uint64_t now) const { return now < blurGuard.load(); }

    // The one state of this process.
    static WindowState& process();

private:
    mutable std::mutex _hitMutex;
    platform::Rect _hit; // starts empty: the whole window takes input
};

} // namespace ks
