/*
 * Logs each shell request with its kind and argument, then answers at once through done. The
 * request fails when its kind is listed in failing.
 */
#include "platform/fake/fake_shell.h"

#include <algorithm>

namespace ks::platform::fake {

void FakeShell::openPath(const std::string& path, Done done) {
    _record("open", path, done);
}
void FakeShell::revealPath(const std::string& path, Done done) {
    _record("reveal", path, done);
}
void FakeShell::launchApp(const std::string& path, Done done) {
    _record("launch", path, done);
}

void FakeShell::openUrl(const std::string& url, Done done) {
    _record("url", url, done);
}

void FakeShell::_record(const char* kind, const std::string& path, const Done& done) {
    calls.push_back({kind, path});
    // The call is recorded before the failure check, so tests also see failed attempts.
    const bool fails = std::find(failing.begin(), failing.end(), kind) != failing.end();
    if (done)
        done(fails ? ShellResult{false, "fake failure"} : ShellResult{true, {}});
}

} // namespace ks::platform::fake
