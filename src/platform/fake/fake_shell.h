#pragma once

#include "platform/shell.h"

#include <string>
#include <vector>

namespace ks::platform::fake {

// Records every request; fails the kinds a test tells it to. Answers synchronously.
class FakeShell final : public Shell {
public:
    struct Call {
        std::string kind; // "open", "reveal", "launch" or "url"
        std::string path;
    };
    void openPath(const std::string& path, Done done = {}) override;
    void revealPath(const std::string& path, Done done = {}) override;
    void launchApp(const std::string& path, Done done = {}) override;
    void openUrl(const std::string& url, Done done = {}) override;

    std::vector<Call> calls;
    // Kinds that fail with "fake failure".
    std::vector<std::string> failing;

private:
    void _record(const char* kind, const std::string& path, const Done& done);
};

} // namespace ks::platform::fake
