#pragma once

#include <string>

namespace ks::platform {

// Ends every running program of this user whose executable is called `imageName` (the file
// name with its extension, such as "Everything.exe"), forcibly, without waiting for them to go.
// Linux hands that to pkill, matching the process name exactly; Windows compares executable
// names ignoring case and spares the calling process. False when the request could not be
// made.
bool endProgramsNamed(const std::string& imageName);

} // namespace ks::platform
