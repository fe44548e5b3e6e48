#include "platform/applications.h"

namespace ks::platform {

// Start-menu shortcuts are what the backend's application search lists on Windows; the
// launcher adds nothing of its own there.
std::vector<InstalledApplication> installedApplications(const std::string&) {
    return {};
}

} // namespace ks::platform
