#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace ks::platform::linux_impl {

// The X connection Qt opened, or null when the process does not run on X11 (offscreen,
// Wayland). Everything X11-specific checks this first and quietly does nothing without it.
xcb_connection_t* x11Connection();
std::uint32_t x11RootWindow();
// Interned atom; 0 when unavailable.
std::uint32_t x11Atom(const char* name);

} // namespace ks::platform::linux_impl
