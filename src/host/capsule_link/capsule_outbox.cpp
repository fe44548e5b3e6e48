/*
 * A bounded, mutex-guarded buffer that logs each command and keeps it until the link drains
 * everything with takeAll().
 */
#include "host/capsule_link/capsule_outbox.h"

#include "host/debug_log.h"

namespace ks {

void CapsuleCommandQueue::send(const std::string& json) {
    DebugLog::format("[KS] PipeSend: %s", json.c_str());
    std::lock_guard lock(_mutex);
    _queue.push_back(json);
    // Past 256 entries the oldest command is discarded, so the newest are kept.
    while (_queue.size() > kLimit)
        _queue.pop_front();
}

std::vector<std::string> CapsuleCommandQueue::takeAll() {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out(_queue.begin(), _queue.end());
    _queue.clear();
    return out;
}

} // namespace ks
