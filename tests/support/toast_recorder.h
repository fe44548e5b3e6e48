#pragma once

#include "app/capsule/main/capsule_controller.h"
#include "app/capsule/main/capsule_data.h"
#include "channel/method_channel.h"
#include "support/manual_timer_source.h"

#include <QStringList>

namespace ks::test {

// The error toasts CapsuleAPI shows while it lives, in order: a capsule controller on its own
// messenger and clock, made the process's current one (and unmade again at the end).
class ToastRecorder {
public:
    ToastRecorder();
    ~ToastRecorder();
    ToastRecorder(const ToastRecorder&) = delete;
    ToastRecorder& operator=(const ToastRecorder&) = delete;

    const QStringList& errors() const { return _errors; }
    // Notification pills (CapsuleAPI::notify), in order.
    const QStringList& notices() const { return _notices; }
    // A click on the capsule's button `id`, as the capsule process reports it; true when an
    // action was registered for it and ran.
    bool pressCapsuleButton(const QString& id) { return _data.handleButton(id); }

private:
    CapsuleData _data;
    ChannelHub _hub;
    ManualTimerSource _clock;
    QStringList _errors;
    QStringList _notices;
    CapsuleController _controller;
};

} // namespace ks::test
