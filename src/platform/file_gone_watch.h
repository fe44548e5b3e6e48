#pragma once

#include <memory>

namespace ks::platform {

// Tells that a file kept open was removed, moved or had its links or rights changed since the
// watch began, or that its folder was removed or moved. A log that writes a line per call asks
// this instead of looking the path up each time: the question is one read of a queue the system
// filled when the change happened (no walk of the path's folders), so a change made just before
// a line is seen by that line. A folder two or more levels up being moved is not seen (the file
// keeps its lines at its new place).
//
// Linux: inotify, read without waiting. Windows: no watch (active() is false), so the caller
// keeps asking the path.
class FileGoneWatch {
public:
    // `path` is UTF-8 and names the open file.
    explicit FileGoneWatch(const char* path);
    ~FileGoneWatch();
    FileGoneWatch(const FileGoneWatch&) = delete;
    FileGoneWatch& operator=(const FileGoneWatch&) = delete;

    // Whether the system watches the file; when not, gone() tells nothing.
    bool active() const;
    // Whether something happened to the file or its folder since the watch began.
    bool gone();

    struct Impl;

private:
    bool _gone = false;
    std::unique_ptr<Impl> _impl;
};

} // namespace ks::platform
