#pragma once

// Desktop entries through GLib's own reader and launcher, so an entry starts the way the
// desktop's menus start it: field codes, quoting, Terminal, Path, TryExec and the show rules.
// No Qt here: GLib's headers and Qt's keywords do not mix.

#include <string>

namespace ks::platform::linux_impl {

// Starts the application of a desktop entry without a shell. False with `error` set when the
// file is no entry this desktop may start (missing, hidden, not an application, TryExec
// program absent) or the program could not be started.
bool launchDesktopEntry(const std::string& path, std::string* error);

} // namespace ks::platform::linux_impl
