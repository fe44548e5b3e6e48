#include "platform/linux/xdg_autostart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform::linux_impl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "kestrova.desktop";

std::string envOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Exec= quoting from the desktop entry format: the path goes in double quotes, with `"`,
// `` ` ``, `$` and `\` escaped, and `%` doubled so no field code is read into it.
std::string quoteExec(const std::string& program) {
    std::string out = "\"";
    for (char c : program) {
        // The string-value unescaping runs first, so a backslash takes four.
        if (c == '\\')
            out += "\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            out += "\\\\";
        else if (c == '%')
            out += '%';
        out += c;
    }
    return out + '"';
}

AutostartResult failure(const std::string& what) {
    return {false, what + ": " + std::strerror(errno)};
}

// Written beside its final name and renamed over it, so a crash never leaves half an entry.
AutostartResult writeAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return {false, "cannot create " + path.parent_path().string() + ": " + ec.message()};
    const std::string tmp = path.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return failure("cannot write " + tmp);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const AutostartResult result = failure("cannot write " + tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return result;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const AutostartResult result = failure("cannot write " + tmp);
        ::unlink(tmp.c_str());
        return result;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const AutostartResult result = failure("cannot replace " + path.string());
        ::unlink(tmp.c_str());
        return result;
    }
    return {true, {}};
}

} // namespace

std::string XdgAutostart::entryPath() {
    std::string config = envOrEmpty("XDG_CONFIG_HOME");
    // Relative values are invalid by the base directory rules and are ignored.
    if (config.empty() || config.front() != '/') {
        const std::string home = envOrEmpty("HOME");
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    return (fs::path(config) / "autostart" / kFileName).string();
}

std::string XdgAutostart::entryText(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kestrova\n"
           "Name[zh_CN]=青梭\n"
           "Comment=Local smart workbench\n"
           "Comment[zh_CN]=本地执行 · 数据不出域\n"
           "Exec=" +
           quoteExec(program) +
           "\n"
           "Icon=kestrova\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartResult XdgAutostart::setEnabled(bool enabled, const std::string& program) {
    const std::string path = entryPath();
    if (path.empty())
        return {false, "no home folder to keep the autostart entry in"};
    if (!enabled) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return failure("cannot remove " + path);
        return {true, {}};
    }
    if (program.empty() || program.front() != '/')
        return {false, "the program path is not absolute: " + program};
    return writeAtomically(path, entryText(program));
}

bool XdgAutostart::isEnabled() const {
    const std::string path = entryPath();
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace ks::platform::linux_impl

namespace ks::platform {

std::unique_ptr<Autostart> createAutostart() {
    return std::make_unique<linux_impl::XdgAutostart>();
}

} // namespace ks::platform
