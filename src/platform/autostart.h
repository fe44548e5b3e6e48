#pragma once

// Starting the program when the user logs in. Qt-free like the rest of the seam.

#include <memory>
#include <string>

namespace ks::platform {

struct AutostartResult {
    bool ok = false;
    std::string error; // why it failed, for the log
};

class Autostart {
public:
    virtual ~Autostart() = default;
    // Registers `program` (an absolute path, started without arguments) to start at log-in, or
    // removes the registration. Removing one that does not exist succeeds.
    virtual AutostartResult setEnabled(bool enabled, const std::string& program) = 0;
    // Whether a registration of ours exists.
    virtual bool isEnabled() const = 0;
};

std::unique_ptr<Autostart> createAutostart();

} // namespace ks::platform
