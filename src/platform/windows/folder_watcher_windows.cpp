#include "platform/folder_watcher.h"

namespace ks::platform {

// The Windows index relies on its periodic walk; ReadDirectoryChangesW is not used yet.
std::unique_ptr<FolderWatcher> createFolderWatcher(int, FolderWatcher::Changes,
                                                   FolderWatcher::Lost) {
    return nullptr;
}

} // namespace ks::platform
