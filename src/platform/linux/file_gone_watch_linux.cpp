#include "platform/file_gone_watch.h"

#include <cerrno>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace ks::platform {

struct FileGoneWatch::Impl {
    int inotify = -1;
    bool watching = false;

    ~Impl() {
        if (inotify >= 0)
            ::close(inotify);
    }
};

FileGoneWatch::FileGoneWatch(const char* path) : _impl(std::make_unique<Impl>()) {
    _impl->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (_impl->inotify < 0)
        return;
    // IN_ATTRIB comes with a removal while the file is open (its link count drops) and with
    // a change of rights.
    if (::inotify_add_watch(_impl->inotify, path,
                            IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_DONT_FOLLOW) < 0)
        return;
    const std::string file(path);
    const std::string::size_type slash = file.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : file.substr(0, slash ? slash : 1);
    if (::inotify_add_watch(_impl->inotify, folder.c_str(),
                            IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0)
        return;
    _impl->watching = true;
}

FileGoneWatch::~FileGoneWatch() = default;

bool FileGoneWatch::active() const {
    return _impl->watching;
}

bool FileGoneWatch::gone() {
    if (_gone || !_impl->watching)
        return _gone;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = ::read(_impl->inotify, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    // Any event asked for means the file may no longer be the one at its path; a queue that
    // cannot be read tells nothing more, so the caller looks again too.
    if (got > 0 || (got < 0 && errno != EAGAIN))
        _gone = true;
    return _gone;
}

} // namespace ks::platform
