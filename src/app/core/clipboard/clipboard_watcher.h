#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QClipboard;
class QMimeData;

namespace ks {

class ClipboardHistory;

// Records what the user copies into the history, from start-up to exit, whether or not any
// screen shows the history. It follows the clipboard's change signal (on X11 Qt learns of
// every new selection owner); only on platforms that announce no changes does it look once a
// second. Texts that a password manager marks as secret are never recorded, and nothing is
// recorded while the user has switched the history off.
class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    struct Options {
        // Whether recording is on right now (the launcher setting); asked at every change.
        std::function<bool()> recording;
        // Milliseconds since 1970-01-01 UTC.
        std::function<qint64()> nowMs;
        // Look every kPollMs as well; by default only where the platform has no change signal.
        bool poll = false;
    };

    ClipboardWatcher(ClipboardHistory& history, QClipboard* clipboard, Options options,
                     QObject* parent = nullptr);

    // The launcher setting "记录剪贴板历史" (`clipboard_history`, on by default).
    static constexpr char kSettingKey[] = "clipboard_history";
    static bool recordingSetting();
    static void setRecordingSetting(bool on);

    // The options of the running program: the setting, the wall clock, polling where needed.
    static Options defaultOptions();
    // Whether the platform plugin announces clipboard changes made by other programs.
    static bool platformSignalsChanges(const QString& platformName);
    // The secret mark of password managers (x-kde-passwordManagerHint = "secret").
    static bool isSecret(const QMimeData* data);

    // Takes the text on the clipboard now, then follows it.
    void start();
    void stop();
    bool running() const { return _running; }
    bool polling() const { return _poll.isActive(); }

    // Looks at the clipboard now (also what the poll and the refresh button do).
    void check();

private:
    ClipboardHistory& _history;
    QPointer<QClipboard> _clipboard;
    Options _options;
    QTimer _poll;
    bool _running = false;
};

} // namespace ks
