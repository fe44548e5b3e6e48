#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

namespace ks {

// The application's side of the host's global hotkeys: sends the shortcuts the user chose
// (`hotkey_show_hide` and the double Ctrl tap) to the host, which grabs them again at once, and
// keeps what the host answered: per action whether the grab worked and, when it did not, who
// holds the combination. The main process's owner makes one and hands it to the settings page
// and the start-up effects.
//
// Request (kestrova/hotkey `set_hotkeys`): {"show_hide": "Ctrl+Space", "voice_input",
// "screenshot_ocr", "ai_chat" (the other rows' shortcuts, "" until the user has recorded one:
// nothing is grabbed for them), "double_ctrl": false,
// "suspended": false}.
// Answer: {"show_hide": {"keys", "ok", "owner", "fallback"}, the other actions alike,
// "double_ctrl": bool}.
class HotkeyRegistry : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const QVariantMap& answer)>;
    using Transport = std::function<void(const QVariantMap& request, Answer answer)>;

    // `transport` is where requests go; none: the host over kestrova/hotkey.
    explicit HotkeyRegistry(Transport transport = {}, QObject* parent = nullptr);

    // Sends the current settings; `changed` follows the host's answer.
    void apply();
    // While a shortcut is recorded the host lets go of its grabs, so that the keys reach the
    // recording window; apply() takes them again.
    void suspend();
    // The last answer (empty before the first).
    QVariantMap status() const { return _status; }
    // The show/hide hotkey could not be grabbed.
    bool showHideTaken() const;
    // Who holds it ("" when unknown).
    QString showHideOwner() const;
    // The same for any action of the answer ("show_hide", "voice_input", …).
    bool taken(const QString& action) const;
    QString owner(const QString& action) const;
    // The action a hotkey setting feeds ("" for a key that is no hotkey).
    static QString actionFor(const QString& settingKey);
    // A voice, OCR or AI hotkey the user has not recorded: its default is only shown, and
    // nothing is grabbed for it.
    static bool awaitsRecording(const QString& settingKey);

signals:
    void changed();

private:
    // The shortcut of `settingKey` to grab ("" for none).
    static QString toGrab(const QString& settingKey);

    Transport _transport;
    QVariantMap _status;
    quint64 _sent = 0;
};

} // namespace ks
