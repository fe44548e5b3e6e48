#pragma once

namespace ks {

struct AppContext;

// The application module's entry point: picks the process mode and starts it.
void appMain(const AppContext& context);

bool isCapsuleMode();
// The system locale is Chinese; it chooses the tray texts only.
bool isZh();

} // namespace ks
