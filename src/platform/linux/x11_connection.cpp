/*
 * Reaches the X11 connection that Qt's application already holds and answers small queries through
 * it: the first screen's root window and atom lookups. Each query gives 0 when there is no X
 * connection or no reply.
 */
#include "platform/linux/x11_connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace ks::platform::linux_impl {

xcb_connection_t* x11Connection() {
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
        return x11->connection();
    return nullptr;
}

std::uint32_t x11RootWindow() {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return 0;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : 0;
}

std::uint32_t x11Atom(const char* name) {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return 0;
    // An only_if_exists flag of 0 makes the server create the atom when it is missing. The reply
    // is then released with free, as xcb requires.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace ks::platform::linux_impl
