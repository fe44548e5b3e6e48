#include "app/view/splash_controller.h"

#include "app/core/timer_source.h"

namespace ks {

SplashController::SplashController(QObject* parent)
    : QObject(parent), _timers(TimerSource::system()) {}

void SplashController::start() {
    if (_started)
        return;
    _started = true;
    // Both timers are tied to this object: once the splash is gone they do nothing.
    _timers->singleShot(kFadeOutDelayMs, this, [this] { _fadeOut(); });
    _timers->singleShot(kDoneMs, this, [this] {
        _finished = true;
        emit done();
    });
}

void SplashController::tap() {
    _fadeOut();
}

void SplashController::_fadeOut() {
    if (_fadingOut)
        return;
    _fadingOut = true;
    emit fadingOutChanged();
}

} // namespace ks
