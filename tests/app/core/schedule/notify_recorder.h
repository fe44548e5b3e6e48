#pragma once

#include "app/capsule/main/capsule_controller.h"
#include "app/capsule/main/capsule_data.h"
#include "channel/method_channel.h"
#include "support/manual_timer_source.h"

#include <QStringList>

namespace ks::test {

// The notify pills CapsuleAPI shows while it lives, in order: a capsule controller on its own
// messenger and clock, made the process's current one.
class NotifyRecorder {
public:
    NotifyRecorder()
        : _controller(
              &_data,
              [this] {
                  if (_data.pillState == PillState::Notify)
                      notices << _data.pillText;
              },
              &_hub, nullptr, &_clock) {
        CapsuleController::setCurrent(&_controller);
    }
    ~NotifyRecorder() {
        if (CapsuleController::current() == &_controller)
            CapsuleController::setCurrent(nullptr);
    }
    NotifyRecorder(const NotifyRecorder&) = delete;
    NotifyRecorder& operator=(const NotifyRecorder&) = delete;

    QStringList notices;

private:
    CapsuleData _data;
    ChannelHub _hub;
    ManualTimerSource _clock;
    CapsuleController _controller;
};

} // namespace ks::test
