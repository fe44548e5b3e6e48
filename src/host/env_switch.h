#pragma once

namespace ks {

// An environment switch is on when its value begins with '1' or 't'; the tray switches
// (KS_CLOSE_TO_TRAY, KS_MINIMIZE_TO_TRAY) also take 'T'. Only the first character counts:
// "1x" is on, "yes" is off.
bool envSwitchOn(const char* name, bool acceptUpperT = false);

} // namespace ks
