/*
 * Copies text to the clipboard and keeps copied true until kShownMs after the most recent copy,
 * counting copies so an earlier timer cannot hide a later one.
 */
#include "copy_feedback.h"

#include "app/core/timer_source.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ks {

CopyFeedback::CopyFeedback(TimerSource& timers, QObject* parent)
    : QObject(parent), _timers(timers) {}

void CopyFeedback::copy(const QString& text) {
    if (text.isEmpty())
        return;
    // The feedback still shows when no clipboard is available.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    const int shown = ++_shown;
    if (!_copied) {
        _copied = true;
        emit copiedChanged();
    }
    // Only the last copy's time counts: copying again keeps the word up.
    _timers.singleShot(kShownMs, this, [this, shown] {
        if (shown != _shown || !_copied)
            return;
        _copied = false;
        emit copiedChanged();
    });
}

} // namespace ks
