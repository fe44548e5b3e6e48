#pragma once

namespace ks::platform {

// Prepares the process for the embedded web view of the tool pages. Called once, before the
// application object exists. On Linux the web engine's sandbox cannot start for the root user
// and the engine would end the whole process; for root (and only for root) it is switched
// off, as its own documentation advises. Windows needs nothing here.
void prepareWebView();

} // namespace ks::platform
