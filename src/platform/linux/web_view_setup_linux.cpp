#include "platform/web_view_setup.h"

#include <cstdlib>
#include <unistd.h>

namespace ks::platform {

void prepareWebView() {
    // Chromium refuses to run its zygote sandbox as root; without this the first web view
    // would take the whole program down with it.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

} // namespace ks::platform
