// The hotkeys that ask the launcher for more than showing up: voice input, screenshot OCR and
// a question to the assistant.
#include "app/capsule/main/capsule_controller.h"
#include "mini_window.h"

#include <QPointer>

namespace ks {

void MiniWindow::_takeLauncherRequests(CapsuleController& controller) {
    QPointer<MiniWindow> self(this);
    controller.setLauncherRequest([self](const QString& request) {
        if (!self)
            return false;
        self->_onLauncherRequest(request);
        return true;
    });
    _takePendingRequest(controller);
}

void MiniWindow::_takePendingRequest(CapsuleController& controller) {
    QPointer<MiniWindow> self(this);
    const QString pending = controller.takeLauncherRequest();
    if (pending.isEmpty())
        return;
    // After the screen is complete: the tool tab and the voice card need it drawn.
    QMetaObject::invokeMethod(
        this,
        [self, pending] {
            if (self)
                self->_onLauncherRequest(pending);
        },
        Qt::QueuedConnection);
}

void MiniWindow::_onLauncherRequest(const QString& request) {
    if (request == QLatin1String("voice_input")) {
        _startVoiceRecognize();
    } else if (request == QLatin1String("screenshot_ocr")) {
        _openToolWith(QStringLiteral("toolOcr"),
                      {{QStringLiteral("start"), QStringLiteral("region")}});
    } else if (request == QLatin1String("ai_chat")) {
        _askAssistant = true;
        emit focusSearchRequested();
    }
}

} // namespace ks
