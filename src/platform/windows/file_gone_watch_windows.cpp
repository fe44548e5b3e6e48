#include "platform/file_gone_watch.h"

namespace ks::platform {

// No watch here: the log asks the path for every line, as it always did.
struct FileGoneWatch::Impl {};

FileGoneWatch::FileGoneWatch(const char*) : _impl(std::make_unique<Impl>()) {}

FileGoneWatch::~FileGoneWatch() = default;

bool FileGoneWatch::active() const {
    return false;
}

bool FileGoneWatch::gone() {
    return _gone;
}

} // namespace ks::platform
