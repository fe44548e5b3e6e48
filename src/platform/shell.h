#pragma once

// Handing paths to the desktop: open with the default application, show in the file manager,
// start an application. Qt-free like the rest of the seam.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ks::platform {

struct ShellResult {
    bool ok = false;
    std::string error; // why it failed, for the log
};

// Every operation returns at once; `done` (optional) runs later on the calling thread's event
// loop with the outcome. Nothing waits for the started program to end.
class Shell {
public:
    using Done = std::function<void(const ShellResult&)>;
    virtual ~Shell() = default;
    // Opens a file or folder with the user's default application.
    virtual void openPath(const std::string& path, Done done = {}) = 0;
    // Shows the item selected in the file manager, or opens the folder holding it when the
    // file manager cannot select items.
    virtual void revealPath(const std::string& path, Done done = {}) = 0;
    // Starts an application: a desktop entry file or a program.
    virtual void launchApp(const std::string& path, Done done = {}) = 0;
    // Opens a web address (http or https only) in the user's default browser.
    virtual void openUrl(const std::string& url, Done done = {}) = 0;
};

// Whether the text is an http or https address: the only kind openUrl hands to a browser, so
// no other scheme (file:, javascript:, a program's own) is ever opened from typed text.
inline bool isWebAddress(std::string_view url) {
    auto startsWithNoCase = [url](std::string_view prefix) {
        if (url.size() <= prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

// The current platform's shell.
std::unique_ptr<Shell> createShell();

} // namespace ks::platform
