#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace ks {

// Where commands for the capsule process go (render commands and the application's own
// command texts). The capsule link implements this; until it is started the queue below
// holds them.
class CapsuleOutbox {
public:
    virtual ~CapsuleOutbox() = default;
    // Queues one UTF-8 JSON text; never blocks on the link.
    virtual void send(const std::string& json) = 0;
};

// Keeps what was sent, in order, until the link takes it over with takeAll(); bounded, so a
// capsule that never connects cannot make it grow without end (the oldest go first).
class CapsuleCommandQueue final : public CapsuleOutbox {
public:
    static constexpr std::size_t kLimit = 256;

    void send(const std::string& json) override;
    std::vector<std::string> takeAll();

private:
    std::mutex _mutex;
    std::deque<std::string> _queue;
};

} // namespace ks
