/*
 * Latches the first UI error reported while on screen, and retry() clears it so the next report
 * latches again.
 */
#include "app/view/error_boundary.h"

#include "app/core/log/ui_error_hub.h"

namespace ks {

ErrorBoundaryState::ErrorBoundaryState(QObject* parent) : QObject(parent) {
    // The hub's second argument, the location, is dropped; only the description is kept.
    UiErrorHub::install(this, [this](const QString& text, const QString&) { report(text); });
}

void ErrorBoundaryState::setOnScreen(bool value) {
    if (_onScreen == value)
        return;
    _onScreen = value;
    emit onScreenChanged();
}

void ErrorBoundaryState::report(const QString& text) {
    if (!_onScreen || _hasError)
        return;
    _hasError = true;
    _errorText = text;
    emit errorChanged();
}

void ErrorBoundaryState::retry() {
    _hasError = false;
    _errorText.clear();
    emit errorChanged();
}

} // namespace ks
