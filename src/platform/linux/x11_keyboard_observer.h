#pragma once

#include "platform/hotkeys.h"

#include <memory>
#include <xcb/xcb.h>

namespace ks::platform::linux_impl {

class X11KeySource;

// XInput2 raw key events on the root window: every key press and release of the session,
// including those another client has grabbed; nothing is taken away from anybody. Raw events
// carry no modifier state, so held modifiers are counted here.
class X11KeyboardObserver final : public KeyboardObserver {
public:
    explicit X11KeyboardObserver(std::shared_ptr<X11KeySource> source);
    ~X11KeyboardObserver() override;

    bool start(std::function<void(const KeyEvent&)> handler) override;
    void stop() override;

private:
    void _onRaw(const xcb_generic_event_t* e);
    void _select(bool on);

    std::shared_ptr<X11KeySource> _src;
    std::function<void(const KeyEvent&)> _handler;
    int _ctrl = 0;
    int _alt = 0;
    int _super = 0;
};

} // namespace ks::platform::linux_impl
