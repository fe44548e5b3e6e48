#include "platform/linux/x11_keyboard_observer.h"

#include "platform/linux/x11_key_source.h"

#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace ks::platform::linux_impl {

X11KeyboardObserver::X11KeyboardObserver(std::shared_ptr<X11KeySource> source)
    : _src(std::move(source)) {}

X11KeyboardObserver::~X11KeyboardObserver() {
    stop();
}

void X11KeyboardObserver::_select(bool on) {
    xcb_connection_t* c = _src->connection();
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } m{};
    m.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    m.head.mask_len = 1;
    m.mask =
        on ? (XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0;
    xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(c, _src->root(), 1, &m.head);
    if (xcb_generic_error_t* err = xcb_request_check(c, cookie))
        std::free(err);
    _src->drain();
}

bool X11KeyboardObserver::start(std::function<void(const KeyEvent&)> handler) {
    if (!_src->connection() || !_src->xinputOpcode())
        return false;
    _handler = std::move(handler);
    _ctrl = _alt = _super = 0;
    _src->onRawEvent = [this](const xcb_generic_event_t* e) {
        _onRaw(e);
    };
    _select(true);
    return true;
}

void X11KeyboardObserver::stop() {
    if (!_handler)
        return;
    _handler = nullptr;
    _src->onRawEvent = nullptr;
    if (_src->connection() && _src->xinputOpcode())
        _select(false);
}

void X11KeyboardObserver::_onRaw(const xcb_generic_event_t* e) {
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (ge->extension != _src->xinputOpcode())
        return;
    if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE)
        return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(e);
    KeyEvent ev;
    ev.key = _src->classify(raw->detail);
    ev.down = ge->event_type == XCB_INPUT_RAW_KEY_PRESS;
    ev.ctrl = _ctrl > 0;
    ev.alt = _alt > 0;
    ev.super = _super > 0;
    const int step = ev.down ? 1 : -1;
    auto count = [step](int& n) {
        n = std::clamp(n + step, 0, 4);
    };
    switch (ev.key) {
    case ObservedKey::Control:
        count(_ctrl);
        break;
    case ObservedKey::Alt:
        count(_alt);
        break;
    case ObservedKey::Super:
        count(_super);
        break;
    default:
        break;
    }
    if (_handler)
        _handler(ev);
}

} // namespace ks::platform::linux_impl
