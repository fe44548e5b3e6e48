#pragma once

#include "platform/screen_capture.h"

namespace ks::platform::fake {

// Hands out the picture a test set (or nothing) and counts the requests.
class FakeScreenCapture final : public ScreenCapture {
public:
    std::optional<ScreenImage> capturePrimary() override;

    std::optional<ScreenImage> next;
    int captures = 0;
};

} // namespace ks::platform::fake
