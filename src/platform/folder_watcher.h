#pragma once

// Names appearing under, and vanishing from, a few folder trees: what keeps the file index
// current between its walks. Qt-free like the rest of the seam.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ks::platform {

struct FolderChange {
    enum class Kind { Added, Removed };
    Kind kind = Kind::Added;
    std::string path; // UTF-8, the system's own form
    bool isFolder = false;
};

// Every callback runs on the thread that created the watcher, from its event loop.
class FolderWatcher {
public:
    // Changes in the order they happened. A folder that appears is entered: its files come as
    // Added entries of their own; a folder that goes comes as one Removed folder entry.
    using Changes = std::function<void(const std::vector<FolderChange>&)>;
    // Changes were lost (the system's queue overflowed, or a folder could not be watched
    // because the watch limit was reached): the caller should walk the trees again.
    using Lost = std::function<void()>;
    virtual ~FolderWatcher() = default;

    // Watches the trees below `roots` down to `maxDepth` (a root is depth 0), not entering
    // folders named in `excludedNames` nor following links. Replaces what was watched before;
    // the watches are set up in the background, so changes right after the call may be missed.
    virtual void watch(const std::vector<std::string>& roots, int maxDepth,
                       const std::vector<std::string>& excludedNames) = 0;
    // How many folders are watched now.
    virtual int watchedFolders() const = 0;
    // Whether every folder of the trees could be watched (false after the limit was reached).
    virtual bool complete() const = 0;
};

// The platform's watcher, watching at most `maxFolders` folders; null where the system offers
// none (the caller then relies on walking the trees again).
std::unique_ptr<FolderWatcher> createFolderWatcher(int maxFolders, FolderWatcher::Changes changes,
                                                   FolderWatcher::Lost lost);

} // namespace ks::platform
