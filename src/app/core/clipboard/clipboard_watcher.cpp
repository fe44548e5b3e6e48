/*
 * Feeds clipboard text into a ClipboardHistory. start connects the clipboard's dataChanged signal
 * to check, and also a timer when Options::poll is set. check asks the recording option, skips
 * data marked secret or without text, and records the text with a time taken from nowMs.
 * defaultOptions ties recording to the stored setting and turns polling on only for platforms that
 * platformSignalsChanges does not list. stop undoes start's connection and timer.
 */
#include "clipboard_watcher.h"

#include "app/core/settings/settings.h"
#include "clipboard_history.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>

namespace ks {

ClipboardWatcher::ClipboardWatcher(ClipboardHistory& history, QClipboard* clipboard,
                                   Options options, QObject* parent)
    : QObject(parent), _history(history), _clipboard(clipboard), _options(std::move(options)) {
    _poll.setInterval(kPollMs);
    connect(&_poll, &QTimer::timeout, this, &ClipboardWatcher::check);
}

ClipboardWatcher::Options ClipboardWatcher::defaultOptions() {
    Options o;
    o.recording = [] {
        return recordingSetting();
    };
    o.nowMs = [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
    // Polls only when the platform name starts with none of the signalling names: "cocoa" polls,
    // while "wayland-egl" does not.
    o.poll = !platformSignalsChanges(QGuiApplication::platformName());
    return o;
}

bool ClipboardWatcher::recordingSetting() {
    return KSSettings::clipboardHistory();
}

void ClipboardWatcher::setRecordingSetting(bool on) {
    KSSettings::setClipboardHistory(on);
}

bool ClipboardWatcher::platformSignalsChanges(const QString& platformName) {
    // xcb: XFixes selection notifications; windows: the clipboard format listener; wayland:
    // the data device's selection events; offscreen: the process's own clipboard, which
    // announces every set.
    static const QStringList signalling{QStringLiteral("xcb"), QStringLiteral("windows"),
                                        QStringLiteral("wayland"), QStringLiteral("offscreen")};
    // This is a prefix match, so plugin variants such as "wayland-egl" count as signalling.
    for (const QString& name : signalling)
        if (platformName.startsWith(name))
            return true;
    return false;
}

bool ClipboardWatcher::isSecret(const QMimeData* data) {
    static const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
    // Data counts as secret only when the hint's bytes, trimmed of whitespace, equal "secret". A
    // null pointer counts as not secret.
    return data && data->hasFormat(kHint) && data->data(kHint).trimmed() == "secret";
}

void ClipboardWatcher::start() {
    // A second start would connect dataChanged again and run check twice for each change. Once the
    // QPointer has gone null, nothing starts.
    if (_running || !_clipboard)
        return;
    _running = true;
    connect(_clipboard.data(), &QClipboard::dataChanged, this, &ClipboardWatcher::check);
    if (_options.poll)
        _poll.start();
    // Takes the text already on the clipboard at start, before any change is announced.
    check();
}

void ClipboardWatcher::stop() {
    if (!_running)
        return;
    _running = false;
    _poll.stop();
    if (_clipboard)
        disconnect(_clipboard.data(), nullptr, this, nullptr);
}

void ClipboardWatcher::check() {
    if (!_running || !_clipboard)
        return;
    // An empty recording function counts as on.
    if (_options.recording && !_options.recording())
        return;
    const QMimeData* data = _clipboard->mimeData(QClipboard::Clipboard);
    if (!data || isSecret(data) || !data->hasText())
        return;
    _history.record(data->text(),
                    _options.nowMs ? _options.nowMs() : QDateTime::currentMSecsSinceEpoch());
}

} // namespace ks
