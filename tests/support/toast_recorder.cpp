#include "support/toast_recorder.h"

namespace ks::test {

ToastRecorder::ToastRecorder()
    : _controller(
          &_data,
          [this] {
              // Every pill change redraws once; an error pill is one toast.
              if (_data.pillState == PillState::Error)
                  _errors << _data.pillText;
              if (_data.pillState == PillState::Notify)
                  _notices << _data.pillText;
          },
          &_hub, nullptr, &_clock) {
    CapsuleController::setCurrent(&_controller);
}

ToastRecorder::~ToastRecorder() {
    if (CapsuleController::current() == &_controller)
        CapsuleController::setCurrent(nullptr);
}

} // namespace ks::test
