#pragma once

#include "platform/media_sessions.h"

#include <QThreadPool>
#include <memory>

class QThread;

namespace ks::platform::linux_impl {

struct MprisShared;

// Media sessions on Linux: the MPRIS players (org.mpris.MediaPlayer2.*) on the session bus.
// start(), stop() and sendCommand() are called from one thread (the host's UI thread).
class MprisMediaSessions final : public MediaSessions {
public:
    MprisMediaSessions();
    ~MprisMediaSessions() override;

    bool start(MediaListener listener) override;
    void stop() override;
    bool isRunning() const override;
    void sendCommand(MediaCommand command) override;

private:
    void _join();

    std::shared_ptr<MprisShared> _shared;
    std::unique_ptr<QThread> _thread;
    QThreadPool _commands;
    int _generation = 0;
};

} // namespace ks::platform::linux_impl
