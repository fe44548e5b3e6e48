#pragma once

#include "platform/media_sessions.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace ks::platform::windows_impl {

// The media sessions of a build without WinRT (KESTROVA_WINRT off, as under Wine): the
// media thread logs that no session service is available and ends by itself, exactly as
// when the service cannot be reached. No session is ever reported; commands are dropped.
class MediaSessionsNone final : public MediaSessions {
public:
    ~MediaSessionsNone() override;
    bool start(MediaListener listener) override;
    void stop() override;
    bool isRunning() const override { return _running; }
    void sendCommand(MediaCommand) override {}

    static constexpr const char* kLogLine =
        "[SMTC] media sessions are not available in this build (WinRT off)";

private:
    std::mutex _mutex;
    std::thread _thread;
    std::atomic<bool> _running{false};
};

} // namespace ks::platform::windows_impl
