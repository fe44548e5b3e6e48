#include "flash_tips.h"

#include "app/core/timer_source.h"

namespace ks {

FlashTips::FlashTips(TimerSource& timers, QObject* parent) : QObject(parent), _timers(timers) {}

FlashTips::FlashTips(TimerSource& timers, int showMs, QObject* parent)
    : QObject(parent), _timers(timers), _showMs(showMs) {}

void FlashTips::show(const QString& text) {
    const int serial = ++_serial;
    _text = text;
    _visible = true;
    emit changed();
    _timers.singleShot(_showMs, this, [this, serial] {
        // A later notice owns the spot now; its own timer takes it down.
        if (serial != _serial)
            return;
        _visible = false;
        emit changed();
    });
}

} // namespace ks
