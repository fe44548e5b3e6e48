#include "platform/web_view_setup.h"

namespace ks::platform {

// The web engine's sandbox runs for every Windows user: nothing to prepare.
void prepareWebView() {}

} // namespace ks::platform
