#pragma once

#include "platform/platform.h"

#include <memory>

namespace ks {

// The platform services one host process uses; tests hand in fakes.
struct HostPlatform {
    std::unique_ptr<platform::NativeWindowOps> ops;
    std::unique_ptr<platform::Screens> screens;
    std::unique_ptr<platform::ForegroundInfo> foreground;
    std::unique_ptr<platform::SingleInstance> singleInstance;

    // The implementations of the platform the program was built for.
    static HostPlatform native() {
        return HostPlatform{platform::createNativeWindowOps(), platform::createScreens(),
                            platform::createForegroundInfo(), platform::createSingleInstance()};
    }
};

} // namespace ks
