#pragma once

#include "host/keys/hotkey_channel.h"
#include "platform/hotkeys.h"
#include "platform/platform.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ks {

class FocusState;
class WindowState;

// Turns system-wide key input into actions (main role only): the three global hotkeys, the
// Ctrl/Alt+Space fallback for when another program owns those combinations, and Escape while
// the card is expanded. Lives on the UI thread.
class KeyActions : public QObject {
    Q_OBJECT
public:
    struct Deps {
        WindowState* state = nullptr;
        FocusState* focus = nullptr;
        HotkeyChannel* channel = nullptr;
        platform::NativeWindowOps* ops = nullptr;
        std::function<platform::WindowHandle()> window;
        // Milliseconds of a monotonic clock (the double Ctrl tap); null: the host's tick.
        std::function<std::uint64_t()> now;
    };

    // Two Ctrl taps this close together (press to press) show or hide the launcher.
    static constexpr std::uint64_t kDoubleCtrlMs = 400;

    KeyActions(Deps deps, platform::KeyInput input, QObject* parent = nullptr);
    ~KeyActions() override;

    // Registers the hotkeys and starts the observer; once per process.
    void start();
    // Shutdown: the observer first, then the hotkeys.
    void stopObserver();
    void unregisterHotkeys();

    void onHotkey(int id);
    void onKey(const platform::KeyEvent& e);

    // kestrova/hotkey `set_hotkeys`: {"show_hide": "Ctrl+Alt+K", "voice_input",
    // "screenshot_ocr", "ai_chat" (texts alike; "" grabs nothing), "double_ctrl": bool,
    // "suspended": bool}, each optional. The hotkeys are grabbed anew at once; the answer says
    // per action whether that worked: {"show_hide": {"keys", "ok", "error", "owner",
    // "owner_kind", "fallback"}, the three others as {"keys", "ok", "error", "owner",
    // "owner_kind"} once named, "double_ctrl": bool, "suspended": bool}.
    QVariantMap configure(const QVariantMap& request);

private:
    void _activate();
    void _logDelayedCheck();
    void _registerAll();
    // What is asked to be grabbed, as one text, and whether all of it was grabbed last time.
    std::string _grabSignature() const;
    bool _allGrabbed() const;
    void _onControl(const platform::KeyEvent& e);
    struct Extra;
    void _registerExtra(Extra& extra);
    QVariantMap _extraAnswer(const Extra& extra) const;

    Deps _d;
    platform::KeyInput _input;
    QTimer _diagnostic;
    bool _started = false;
    bool _suspended = false;
    // The show/hide combination (Ctrl+Space until the user picks another) and how its last
    // registration went.
    platform::Combination _showHide{true, false, false, false, 0x20};
    platform::GlobalHotkeys::Result _showHideResult;
    platform::GlobalHotkeys::Owner _showHideOwner;
    // The settings page's further shortcuts (voice input, screenshot OCR, AI chat): none
    // grabbed until the application names one.
    struct Extra {
        const char* name;
        int id;
        std::optional<platform::Combination> combo;
        platform::GlobalHotkeys::Result result;
        platform::GlobalHotkeys::Owner owner;
    };
    Extra _extras[3]{{"voice_input", HotkeyChannel::VoiceInput, {}, {}, {}},
                     {"screenshot_ocr", HotkeyChannel::ScreenshotOcr, {}, {}, {}},
                     {"ai_chat", HotkeyChannel::AiChat, {}, {}, {}}};
    bool _doubleCtrl = false;
    // The double tap: a Ctrl press with nothing else held, released with no other key in
    // between, arms it until the next press.
    bool _ctrlClean = false;
    bool _tapArmed = false;
    std::uint64_t _tapAt = 0;
};

} // namespace ks
