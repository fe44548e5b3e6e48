#pragma once

#include "platform/hotkeys.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace ks::platform::linux_impl {

class X11KeySource;

// Passive key grabs on the root window. Each combination is grabbed with every NumLock and
// CapsLock variant (checked requests: X reports a combination owned by another client as
// BadAccess, which an unchecked grab would lose); a partial grab is undone. A new keyboard
// layout moves the grabs to the keys that now carry the combination.
class X11GlobalHotkeys final : public GlobalHotkeys {
public:
    explicit X11GlobalHotkeys(std::shared_ptr<X11KeySource> source);
    ~X11GlobalHotkeys() override;

    Result registerHotkey(int id, bool ctrl, bool alt, HotkeyKey key) override;
    Result registerCombination(int id, const Combination& c) override;
    Owner ownerOf(const Combination& c) override;
    void unregisterAll() override;
    void setHandler(std::function<void(int)> handler) override { _handler = std::move(handler); }

private:
    struct Grab {
        int id = 0;
        Combination combo;
        std::uint8_t keycode = 0;
        std::uint16_t mods = 0;
        std::vector<std::uint16_t> variants;
        bool down = false;
        std::uint32_t releasedAt = 0;
    };
    void _onKey(const xcb_generic_event_t* e);
    // Grabs the combination on the key that carries it now; no events are read.
    Result _grab(Grab& g);
    void _ungrab(const Grab& g);
    void _regrab();
    std::uint16_t _modsOf(const Combination& c) const;
    // The running window manager's name (_NET_SUPPORTING_WM_CHECK), "" when none says.
    std::string _windowManagerName() const;

    std::shared_ptr<X11KeySource> _src;
    std::function<void(int)> _handler;
    std::vector<Grab> _grabs;
    std::uint16_t _numLockAtGrab = 0;
};

} // namespace ks::platform::linux_impl
