/*
 * Keeps inotify watches on a tree of folders and reports files added or removed below it. watch()
 * drops every old watch and starts a thread that walks each root down to the depth limit, adding
 * one watch per folder. Afterwards the event loop calls readEvents, which maps each event's watch
 * descriptor to its folder and depth through the shared _folders table. It grows the tree when
 * folders appear and prunes it when they go. Both threads change that table only under _mutex.
 * Reaching the folder limit or a kernel queue overflow is reported through the lost callback.
 */
#include "platform/file_search_system.h"
#include "platform/folder_watcher.h"

#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace ks::platform {

namespace {

// Only entries created, deleted or moved in or out are reported. IN_ONLYDIR makes adding a watch
// fail for anything but a folder, and IN_DONT_FOLLOW keeps a link from being watched as its
// target.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR |
                                IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// lstat does not follow the link, so a link to a file or folder counts as a link.
bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// inotify on the file descriptor, read when the event loop says it is readable. The first
// walk that sets the watches up runs on a thread of its own; the table of watched folders is
// shared with it under a mutex.
class InotifyWatcher final : public FolderWatcher {
public:
    InotifyWatcher(int fd, int maxFolders, Changes changes, Lost lost)
        : _fd(fd), _maxFolders(maxFolders), _changes(std::move(changes)), _lost(std::move(lost)),
          _notifier(fd, QSocketNotifier::Read) {
        // With _context as the receiver, the lambda runs on _context's thread and is disconnected
        // when _context is destroyed.
        QObject::connect(&_notifier, &QSocketNotifier::activated, &_context,
                         [this] { readEvents(); });
    }

    ~InotifyWatcher() override {
        // The walk thread is joined before the descriptor is closed, so it never touches a closed
        // descriptor.
        stopWalk();
        _notifier.setEnabled(false);
        ::close(_fd);
    }

    void watch(const std::vector<std::string>& roots, int maxDepth,
               const std::vector<std::string>& excludedNames) override {
        stopWalk();
        {
            std::lock_guard lock(_mutex);
            // Old watches go before new ones are added, so a watch descriptor can't be left over
            // from the previous roots.
            for (const auto& [wd, folder] : _folders)
                ::inotify_rm_watch(_fd, wd);
            _folders.clear();
            _maxDepth = maxDepth;
            _excluded = std::set<std::string>(excludedNames.begin(), excludedNames.end());
        }
        // Cleared by limitReached if the walk runs out of room.
        _complete = true;
        _stop = false;
        // roots is copied into the thread. One listing buffer serves the whole walk. A null
        // `added` means the first walk reports nothing as new.
        _walk = std::thread([this, roots] {
            FolderListing listing;
            for (const std::string& root : roots)
                addTree(root, 0, listing, nullptr);
        });
    }

    int watchedFolders() const override {
        std::lock_guard lock(_mutex);
        return static_cast<int>(_folders.size());
    }
    bool complete() const override { return _complete; }

private:
    struct Folder {
        std::string path;
        int depth = 0;
    };

    void stopWalk() {
        _stop = true;
        if (_walk.joinable())
            _walk.join();
    }

    // The limit was reached: say so once, from the event loop.
    void limitReached() {
        // exchange makes only the first hit after watch() post the callback. Queuing it to
        // _context runs _lost on the event loop even when the walk thread hits the limit.
        if (_complete.exchange(false))
            QMetaObject::invokeMethod(
                &_context,
                [this] {
                    if (_lost)
                        _lost();
                },
                Qt::QueuedConnection);
    }

    // Watches `folder` and the folders below it; with `added`, every file found is reported
    // as new (a folder that appeared after the first walk).
    void addTree(const std::string& folder, int depth, FolderListing& listing,
                 std::vector<FolderChange>* added) {
        // Depths 0 through the maximum are watched: with a maximum of 2, root, child and
        // grandchild get watches, but a great-grandchild does not.
        if (_stop || depth > currentMaxDepth())
            return;
        {
            std::lock_guard lock(_mutex);
            // The size check and the add share one lock, so the walk thread and readEvents
            // together never pass _maxFolders.
            if (static_cast<int>(_folders.size()) >= _maxFolders) {
                limitReached();
                return;
            }
            const int wd = ::inotify_add_watch(_fd, folder.c_str(), kMask);
            if (wd < 0) {
                // ENOSPC means the kernel's per-user watch limit is used up. Other failures, such
                // as a vanished folder or one that is not a folder, only skip this folder.
                if (errno == ENOSPC)
                    limitReached();
                return;
            }
            // For a folder that is already watched, inotify returns the same descriptor, so the
            // entry is overwritten rather than duplicated.
            _folders[wd] = {folder, depth};
        }
        std::string error;
        // On a listing failure the folder stays watched, but nothing below it is entered.
        if (!listFolder(folder, listing, &error))
            return;
        // The listing is reused by the recursion: take what this folder needs first.
        std::vector<std::string> subfolders;
        // Only Folder entries are descended into; links come back as Link, so the walk never
        // leaves the tree through one.
        for (std::size_t i = 0; i < listing.size(); ++i) {
            const std::string name(listing.name(i));
            if (listing.kind(i) == EntryKind::Folder) {
                // Exclusion matches the bare name at any depth, not a full path.
                if (!isExcluded(name))
                    subfolders.push_back(joinPath(folder, name));
            } else if (added && listing.kind(i) == EntryKind::File) {
                added->push_back({FolderChange::Kind::Added, joinPath(folder, name), false});
            }
        }
        for (const std::string& sub : subfolders)
            addTree(sub, depth + 1, listing, added);
    }

    int currentMaxDepth() const {
        std::lock_guard lock(_mutex);
        return _maxDepth;
    }
    bool isExcluded(const std::string& name) const {
        std::lock_guard lock(_mutex);
        return _excluded.count(name) > 0;
    }

    // Forgets the watches of a folder that went (or moved away) and of every folder below it.
    void dropTree(const std::string& folder) {
        std::lock_guard lock(_mutex);
        // The trailing slash keeps "/a/b" from also dropping "/a/bc".
        const std::string prefix = folder + '/';
        for (auto it = _folders.begin(); it != _folders.end();) {
            if (it->second.path == folder || it->second.path.rfind(prefix, 0) == 0) {
                ::inotify_rm_watch(_fd, it->first);
                it = _folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void readEvents() {
        // Aligned so each record can be read in place as an inotify_event.
        alignas(inotify_event) char buffer[64 * 1024];
        std::vector<FolderChange> changes;
        bool lost = false;
        // The descriptor is non-blocking, so read returns -1 once the queue is drained and the
        // loop ends.
        for (;;) {
            const ssize_t n = ::read(_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // Each record is the header plus len bytes of name, padding included.
                p += sizeof(inotify_event) + event->len;
                // The kernel dropped events; the caller is told through _lost, not through
                // changes.
                if (event->mask & IN_Q_OVERFLOW) {
                    lost = true;
                    continue;
                }
                Folder parent;
                {
                    std::lock_guard lock(_mutex);
                    const auto it = _folders.find(event->wd);
                    // An event for a watch already dropped by dropTree is skipped.
                    if (it == _folders.end())
                        continue;
                    // The kernel removed this watch, for a deleted folder or after
                    // inotify_rm_watch, so its entry goes too.
                    if (event->mask & IN_IGNORED) {
                        _folders.erase(it);
                        continue;
                    }
                    parent = it->second;
                }
                // Events about the watched folder itself carry no name and are skipped.
                if (event->len == 0)
                    continue;
                const std::string name(event->name);
                const std::string path = joinPath(parent.path, name);
                const bool folder = (event->mask & IN_ISDIR) != 0;
                if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    if (folder)
                        dropTree(path);
                    changes.push_back({FolderChange::Kind::Removed, path, folder});
                } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                    if (!folder) {
                        // Added links are not reported, matching the walk, which never reports a
                        // link.
                        if (!isLink(path))
                            changes.push_back({FolderChange::Kind::Added, path, false});
                    } else if (!isExcluded(name)) {
                        FolderListing listing;
                        // A folder created or moved in is walked here on the event loop. Passing
                        // &changes reports each file it already holds as Added.
                        addTree(path, parent.depth + 1, listing, &changes);
                    }
                }
            }
        }
        // All changes from one drain go out as a single batch, before any loss notice.
        if (!changes.empty() && _changes)
            _changes(changes);
        if (lost && _lost)
            _lost();
    }

    const int _fd;
    const int _maxFolders;
    Changes _changes;
    Lost _lost;
    QObject _context;
    QSocketNotifier _notifier;

    mutable std::mutex _mutex;
    // Maps each watch descriptor to its folder's path and its depth below the root.
    std::unordered_map<int, Folder> _folders;
    std::set<std::string> _excluded;
    int _maxDepth = 0;

    std::thread _walk;
    // Checked at each addTree call, so a stopped walk unwinds without adding watches.
    std::atomic<bool> _stop{false};
    std::atomic<bool> _complete{true};
};

} // namespace

std::unique_ptr<FolderWatcher> createFolderWatcher(int maxFolders, FolderWatcher::Changes changes,
                                                   FolderWatcher::Lost lost) {
    // Non-blocking is needed for readEvents to stop reading. Null is returned when no inotify
    // instance can be created.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<InotifyWatcher>(fd, maxFolders, std::move(changes), std::move(lost));
}

} // namespace ks::platform
