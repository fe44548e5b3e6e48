/*
 * Counts each request and returns the test's next image, which is not cleared afterwards.
 */
#include "fake_screen_capture.h"

namespace ks::platform::fake {

std::optional<ScreenImage> FakeScreenCapture::capturePrimary() {
    ++captures;
    return next;
}

} // namespace ks::platform::fake
