// kestrova/hotkey seen from the application's end of a real channel hub: hotkeys and observed
// keys against the fake desktop and keyboard, the KS_HOTKEY_* switches, set_card_expanded and
// the tray menu.
#include "channel/method_channel.h"
#include "host/keys/hotkey_channel.h"
#include "host/keys/hotkey_combination.h"
#include "host/keys/key_actions.h"
#include "host/tray_menu.h"
#include "host/window/focus_state.h"
#include "host/window/window_state.h"
#include "platform/fake/fake_hotkeys.h"
#include "platform/fake/fake_window_system.h"
#include "support/hotkey_request.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using platform::Monitor;
using platform::ObservedKey;
using platform::Rect;
using platform::WindowHandle;
using platform::fake::FakeDesktop;
using platform::fake::FakeKeyboard;

namespace {
// Handles in the fake desktop. kSelf is the window the key code places and raises, kOther is an
// ordinary window whose title contains "Editor", and kGame covers the whole 1920x1080 monitor,
// which is the window the fullscreen rows of switches() put in front.
constexpr WindowHandle kSelf = 10;
constexpr WindowHandle kOther = 30;
constexpr WindowHandle kGame = 40;
} // namespace

// Every test gets a fresh stack from init(): a fake desktop, a real channel hub with a recording
// application handler, then HotkeyChannel, FocusState and KeyActions wired together through their
// Deps. The keyboard fake records which hotkey ids are grabbed and can refuse grabs, so each test
// drives keys and checks what reached the application.
class TstHotkeyActions : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // Rebuilt in init() for every test. The ops, screens and foreground fakes all read this one
    // desktop, so setting _desk->foreground or a window rect is seen by all of them at once.
    std::unique_ptr<FakeDesktop> _desk;
    std::unique_ptr<platform::fake::FakeNativeWindowOps> _ops;
    std::unique_ptr<platform::fake::FakeScreens> _screens;
    std::unique_ptr<platform::fake::FakeForegroundInfo> _fg;
    std::unique_ptr<WindowState> _state;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<HotkeyChannel> _channel;
    std::unique_ptr<FocusState> _focus;
    std::unique_ptr<KeyActions> _keys;
    // Held by value and replaced in init(). It records grabbed ids (registered), their
    // combinations (combos) and whether keys are being observed. Its takenIds, takenCombos and
    // owner fields make grabs fail as if another client held them.
    FakeKeyboard _kb;
    // _received and _args grow in step: each application-side call appends its method name here
    // and its arguments to _args.
    QStringList _received;
    QVariantList _args;
    // The clock KeyActions sees through kd.now. doubleCtrl() moves it forward by hand to put taps
    // inside or outside the double-tap window.
    std::uint64_t _now = 1000;

    // Sends a set_hotkeys-style request over _hub and returns the answer map, keyed by action
    // name, which the tests read with value(action).toMap().
    QVariantMap setHotkeys(const QVariantMap& request) {
        return test::setHotkeys(_hub.get(), this, request);
    }
    // A press and release of Control with nothing in between, which is one tap for the double-Ctrl
    // detector.
    void ctrlTap() {
        _kb.key(ObservedKey::Control, true);
        _kb.key(ObservedKey::Control, false);
    }

    // What reached the application after queued deliveries ran.
    QStringList received() {
        // The event loop runs twice so that a delivery posted while the first pass runs is
        // recorded too before _received is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return _received;
    }

    // The old KeyActions is destroyed and registered is cleared before the new one starts, so _kb
    // only reflects the grabs of the current instance. Tests that change takenIds, takenCombos or
    // owner call build() again so the startup grabs meet those settings.
    void build() {
        _keys.reset();
        _kb.registered.clear();
        KeyActions::Deps kd;
        kd.state = _state.get();
        kd.focus = _focus.get();
        kd.channel = _channel.get();
        kd.ops = _ops.get();
        kd.window = [] {
            return kSelf;
        };
        kd.now = [this] {
            return _now;
        };
        _keys = std::make_unique<KeyActions>(kd, platform::fake::createFakeKeyInput(&_kb));
        _keys->start();
        KeyActions* keys = _keys.get();
        // The lambda holds a raw KeyActions pointer. cleanup() clears the configure callback
        // before _keys is reset, so the lambda is never left pointing at a destroyed object.
        _channel->setConfigure([keys](const QVariantMap& r) { return keys->configure(r); });
    }

    // Types Ctrl+Space the way both paths see it. The observer gets every key, and if id 1 is
    // grabbed, the grabbed hotkey also fires between Space down and Space up. If the grab failed,
    // only the observed keys are sent, and the fallback path must act on them alone.
    void ctrlSpaceTyped() {
        _kb.key(ObservedKey::Control, true);
        _kb.key(ObservedKey::Space, true, true);
        if (_kb.registered[1])
            _kb.pressHotkey(1);
        _kb.key(ObservedKey::Space, false, true);
        _kb.key(ObservedKey::Control, false);
    }

private slots:
    // TMPDIR points at a directory that exists only for this run, so anything the host writes to
    // the temporary folder stays out of the real one.
    void initTestCase() { qputenv("TMPDIR", _tmp.path().toLocal8Bit()); }

    // The KS_HOTKEY_* switches are cleared first because switches() sets them per row and the host
    // code reads them from the environment.
    void init() {
        qunsetenv("KS_HOTKEY_BLACKLIST");
        qunsetenv("KS_HOTKEY_PAUSE_BLUR");
        qunsetenv("KS_HOTKEY_IGNORE_FS");
        _desk = std::make_unique<FakeDesktop>();
        // One monitor, 1920x1080, whose work area is 1040 high. ctrlSpaceRegistered() centres the
        // card in that work area.
        _desk->monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}};
        _desk->cursor = platform::Point{500, 500};
        // The host window starts parked off-screen. As left, top, right, bottom it is 720 wide and
        // 530 high, and placement keeps that size.
        _desk->windows[kSelf].rect = Rect{-32000, -32000, -31280, -31470};
        _desk->windows[kSelf].title = "kestrova_desk";
        _desk->windows[kOther].title = "My Editor - file";
        _desk->windows[kOther].rect = Rect{100, 100, 900, 700};
        _desk->windows[kGame].title = "Game";
        _desk->windows[kGame].rect = Rect{0, 0, 1920, 1080};
        // kOther starts in front, so a blacklist containing "Editor" matches it by default.
        _desk->foreground = kOther;
        _ops = std::make_unique<platform::fake::FakeNativeWindowOps>(_desk.get());
        _screens = std::make_unique<platform::fake::FakeScreens>(_desk.get());
        _fg = std::make_unique<platform::fake::FakeForegroundInfo>(_desk.get());
        _state = std::make_unique<WindowState>();
        // Without this flag HotkeyChannel::dispatch sends nothing; notReadyNotSent() checks that.
        _state->hotkeyChannelReady = true;
        _hub = std::make_unique<ChannelHub>();
        _received.clear();
        _args.clear();
        // The application end records every method and its arguments and answers success, so the
        // host side never waits on a failed reply.
        _hub->setHandler(QStringLiteral("kestrova/hotkey"), ChannelSide::App, this,
                         [this](const MethodCall& call, const Reply& reply) {
                             _received << call.method;
                             _args << call.arguments;
                             reply(MethodResult::success());
                         });
        HotkeyChannel::Deps cd;
        cd.state = _state.get();
        cd.foreground = _fg.get();
        cd.screens = _screens.get();
        cd.window = [] {
            return kSelf;
        };
        _channel = std::make_unique<HotkeyChannel>(_hub.get(), cd);
        FocusState::Deps fd;
        fd.state = _state.get();
        fd.ops = _ops.get();
        fd.screens = _screens.get();
        fd.foreground = _fg.get();
        fd.window = [] {
            return kSelf;
        };
        // A focus-loss collapse goes through the channel like a hotkey action, so it arrives as
        // "esc_collapse" in _received.
        fd.dispatchCollapse = [this] {
            return _channel->dispatch(HotkeyChannel::EscCollapse);
        };
        _focus = std::make_unique<FocusState>(fd);
        // A fresh keyboard drops the grabs, taken combinations and owner set by the previous test
        // before build() grabs again.
        _kb = FakeKeyboard{};
        build();
    }

    // The configure callback is cleared before _keys goes, because the callback holds a raw
    // pointer to the KeyActions about to be destroyed.
    void cleanup() {
        _channel->setConfigure({});
        _keys.reset();
        qunsetenv("KS_HOTKEY_BLACKLIST");
        qunsetenv("KS_HOTKEY_PAUSE_BLUR");
        qunsetenv("KS_HOTKEY_IGNORE_FS");
    }

    // Each row gives a blacklist and a window title. The list is split on commas, each part is
    // trimmed, and empty parts are skipped. A title is blocked when it contains a part as a
    // case-sensitive substring, so "Game" blocks "Gamer's Hub" and "editor" does not block "My
    // Editor - file".
    void blacklistMatching_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("second part") << " Game , Editor "
                                     << "My Editor - file" << true;
        QTest::newRow("case-sensitive") << "editor"
                                        << "My Editor - file" << false;
        QTest::newRow("empty parts") << " , ,,"
                                     << "anything" << false;
        QTest::newRow("substring") << "Game"
                                   << "Gamer's Hub" << true;
        QTest::newRow("no match") << "Game,Editor"
                                  << "Terminal" << false;
        QTest::newRow("utf-8") << "青梭"
                               << "关于青梭" << true;
    }

    void blacklistMatching() {
        QFETCH(QString, list);
        QFETCH(QString, title);
        QFETCH(bool, blocked);
        // Both strings go in as UTF-8 std::string, so the "utf-8" row checks a byte-wise substring
        // match on multibyte text.
        QCOMPARE(HotkeyChannel::titleBlacklisted(title.toStdString(), list.toStdString()), blocked);
    }

    // Parsing normalises spacing and case and writes Super as Win. A combination must have exactly
    // one non-modifier key: "Ctrl++" is Ctrl plus the plus key, while "Ctrl", "Ctrl+K+J", an
    // unknown modifier name and F13 are refused.
    void combinations_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal"); // empty: refused
        QTest::newRow("ctrl alt k") << "Ctrl+Alt+K"
                                    << "Ctrl+Alt+K";
        QTest::newRow("spaces and case") << "ctrl + shift + a"
                                         << "Ctrl+Shift+A";
        QTest::newRow("win f5") << "Super+F5"
                                << "Win+F5";
        QTest::newRow("plus key") << "Ctrl++"
                                  << "Ctrl++";
        QTest::newRow("space") << "Alt+Space"
                               << "Alt+Space";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("modifier only") << "Ctrl"
                                       << "";
        QTest::newRow("two keys") << "Ctrl+K+J"
                                  << "";
        QTest::newRow("unknown name") << "Hyper+K"
                                      << "";
        QTest::newRow("F13") << "Ctrl+F13"
                             << "";
    }
    void combinations() {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        // An empty optional means refused; when parsing succeeds, printing must give the normal
        // form exactly.
        const auto c = parseCombination(text.toStdString());
        QCOMPARE(c.has_value(), !normal.isEmpty());
        if (c)
            QCOMPARE(QString::fromStdString(combinationText(*c)), normal);
    }

    // A new show/hide combination is grabbed at once and opens the launcher; Ctrl+Space,
    // no longer the launcher's, is left to whoever wants it.
    void setHotkeysGrabsAtOnce() {
        // Each named action's answer holds the normalised "keys" text and an "ok" flag.
        const QVariantMap answer = setHotkeys({{"show_hide", "Ctrl+Alt+K"}});
        const QVariantMap showHide = answer.value("show_hide").toMap();
        QCOMPARE(showHide.value("keys").toString(), QString("Ctrl+Alt+K"));
        QVERIFY(showHide.value("ok").toBool());
        // The flags run ctrl, alt, then shift (Ctrl+Shift+F5 later gives true,false,true), and a
        // letter key is stored lowercase, so Ctrl+Alt+K is {true,true,false,false,'k'}.
        QCOMPARE(_kb.combos[1], (platform::Combination{true, true, false, false, 'k'}));
        // Moving show/hide (id 1) leaves ids 2 and 3 grabbed.
        QVERIFY(_kb.registered[2]);
        QVERIFY(_kb.registered[3]);
        QVERIFY(_kb.pressHotkey(1));
        QCOMPARE(received(), QStringList{"toggle_capsule"});
        // Ctrl+Space as the observer sees it (nobody grabs it now).
        _kb.key(ObservedKey::Control, true);
        _kb.key(ObservedKey::Space, true, true);
        _kb.key(ObservedKey::Space, false, true);
        _kb.key(ObservedKey::Control, false);
        QCOMPARE(received(), QStringList{"toggle_capsule"});
        // Nonsense keeps what is grabbed.
        setHotkeys({{"show_hide", "Ctrl+"}});
        QCOMPARE(_kb.combos[1], (platform::Combination{true, true, false, false, 'k'}));
    }

    // The application sends its set at every start: the same set keeps its grabs (a press in
    // between would be lost, and another program may take the key meanwhile); a set whose grab
    // failed is tried again.
    void theSameSetAskedAgainKeepsItsGrabs() {
        // Id 1 already holds Ctrl+Space from startup. Marking it taken now means any new grab
        // attempt would fail, so ok and a working press show that the grab was kept and not
        // redone.
        const platform::Combination ctrlSpace{true, false, false, false, 0x20};
        QVERIFY(_kb.registered[1]);
        _kb.takenCombos = {ctrlSpace};
        QVariantMap showHide = setHotkeys({{"show_hide", "Ctrl+Space"}}).value("show_hide").toMap();
        QVERIFY(showHide.value("ok").toBool());
        QVERIFY(_kb.registered[1]);
        QVERIFY(_kb.pressHotkey(1));

        const platform::Combination ctrlAltK{true, true, false, false, 'k'};
        // A failed grab gives ok=false. The identical request afterwards is not skipped as "the
        // same set", so once the combination is free it is grabbed and combos[1] is updated.
        _kb.takenCombos = {ctrlAltK};
        showHide = setHotkeys({{"show_hide", "Ctrl+Alt+K"}}).value("show_hide").toMap();
        QCOMPARE(showHide.value("ok").toBool(), false);
        _kb.takenCombos.clear();
        showHide = setHotkeys({{"show_hide", "Ctrl+Alt+K"}}).value("show_hide").toMap();
        QVERIFY(showHide.value("ok").toBool());
        QCOMPARE(_kb.combos[1], ctrlAltK);
    }

    // Taken by an input method: the answer says by whom, and Ctrl+Space still opens the
    // launcher at Space key-up.
    void aTakenCombinationNamesItsOwner() {
        // The combination is made taken before build(), so the startup grab of id 1 fails and the
        // failure carries the owner set on the next line.
        _kb.takenCombos = {platform::Combination{true, false, false, false, 0x20}};
        _kb.owner = {"input_method", "Fcitx5"};
        build();
        QVERIFY(!_kb.registered[1]);
        const QVariantMap showHide =
            setHotkeys({{"show_hide", "Ctrl+Space"}}).value("show_hide").toMap();
        // The answer carries the owner name and kind from _kb.owner, plus fallback=true:
        // Ctrl+Space is still served by the observed-key path, as ctrlSpaceTyped() then shows.
        // Error code 10 is the value the host reports here.
        QCOMPARE(showHide.value("ok").toBool(), false);
        QCOMPARE(showHide.value("error").toInt(), 10);
        QCOMPARE(showHide.value("owner").toString(), QString("Fcitx5"));
        QCOMPARE(showHide.value("owner_kind").toString(), QString("input_method"));
        QCOMPARE(showHide.value("fallback").toBool(), true);
        ctrlSpaceTyped();
        QCOMPARE(received(), QStringList{"toggle_capsule"});
    }

    // The settings page's further shortcuts: none grabbed until named; once named each is
    // grabbed at once, a press sends its action (with the launcher brought forward), moving it
    // lets the old combination go, and a combination another client holds is reported taken
    // with its owner.
    void furtherActions_data() {
        // Each row pairs an action name with its HotkeyChannel id, which is also its key in
        // _kb.registered and _kb.combos.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("id");
        QTest::newRow("voice") << "voice_input" << int(HotkeyChannel::VoiceInput);
        QTest::newRow("ocr") << "screenshot_ocr" << int(HotkeyChannel::ScreenshotOcr);
        QTest::newRow("ai") << "ai_chat" << int(HotkeyChannel::AiChat);
    }
    void furtherActions() {
        QFETCH(QString, action);
        QFETCH(int, id);
        // Unnamed further actions are neither grabbed nor present in the answer.
        QVERIFY(!_kb.registered[id]);
        QVERIFY(!setHotkeys({}).contains(action));

        QVariantMap entry = setHotkeys({{action, "Ctrl+Alt+J"}}).value(action).toMap();
        QCOMPARE(entry.value("keys").toString(), QString("Ctrl+Alt+J"));
        QVERIFY(entry.value("ok").toBool());
        QCOMPARE(_kb.combos[id], (platform::Combination{true, true, false, false, 'j'}));
        QVERIFY(_kb.registered[1]);
        // Pressing the hotkey sends the action name and also sets cardExpanded, which is the
        // launcher brought forward.
        _state->cardExpanded = false;
        QVERIFY(_kb.pressHotkey(id));
        QCOMPARE(received(), QStringList{action});
        QVERIFY(_state->cardExpanded);

        // Re-grabbed at once on a new combination.
        setHotkeys({{action, "Ctrl+Shift+F5"}});
        // Only the flags are checked in detail here: ctrl and shift are set and alt is not, for
        // Ctrl+Shift+F5.
        QCOMPARE(_kb.combos[id], (platform::Combination{true, false, true, false, 0xffc2}));

        // Taken elsewhere: not ok, with who holds it; show/hide is untouched.
        _kb.takenCombos = {platform::Combination{true, true, false, false, 'j'}};
        _kb.owner = {"window_manager", "Openbox"};
        entry = setHotkeys({{action, "Ctrl+Alt+J"}}).value(action).toMap();
        QCOMPARE(entry.value("ok").toBool(), false);
        QCOMPARE(entry.value("error").toInt(), 10);
        QCOMPARE(entry.value("owner").toString(), QString("Openbox"));
        QCOMPARE(entry.value("owner_kind").toString(), QString("window_manager"));
        QVERIFY(!_kb.registered[id]);
        QVERIFY(_kb.registered[1]);

        // The launcher's own combination is not grabbed a second time; "" grabs nothing.
        entry = setHotkeys({{action, "Ctrl+Space"}}).value(action).toMap();
        QCOMPARE(entry.value("ok").toBool(), false);
        QVERIFY(!_kb.registered[id]);
        QCOMPARE(_kb.combos[1], (platform::Combination{true, false, false, false, 0x20}));
        QVERIFY(!setHotkeys({{action, "Ctrl+Alt+Q"}}).value(action).toMap().value("ok").toBool());
        QCOMPARE(_kb.combos[3], (platform::Combination{true, true, false, false, 'q'}));
        // An empty combination removes the action from the answer and grabs nothing.
        QVERIFY(!setHotkeys({{action, ""}}).contains(action));
        QVERIFY(!_kb.registered[id]);
    }

    // While suspended, ids 1 and 2 are released. The typed Ctrl+Space and Escape that follow must
    // reach nothing, which is checked once at received().
    void suspendedLetsGoOfTheGrabs() {
        setHotkeys({{"suspended", true}});
        QVERIFY(!_kb.registered[1]);
        QVERIFY(!_kb.registered[2]);
        ctrlSpaceTyped();
        // Escape cancels the recording in the page; the launcher stays.
        _state->cardExpanded = true;
        // With the card expanded, Escape would normally send esc_collapse (see
        // escapeOncePerPress); while suspended it sends nothing.
        _kb.key(ObservedKey::Escape, true);
        _kb.key(ObservedKey::Escape, false);
        QVERIFY(received().isEmpty());
        // Resuming grabs the ids again.
        setHotkeys({{"suspended", false}});
        QVERIFY(_kb.registered[1]);
        QVERIFY(_kb.registered[3]);
    }

    // "between" decides what happens between the two taps: nothing, another key, a gap longer than
    // kDoubleCtrlMs, or Alt held throughout. Only the plain quick pair toggles.
    void doubleCtrl_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("between"); // "", "key", "slow", "alt"
        QTest::addColumn<int>("toggles");
        QTest::newRow("two quick taps") << true << "" << 1;
        QTest::newRow("switched off") << false << "" << 0;
        QTest::newRow("a key between") << true << "key" << 0;
        QTest::newRow("too slow") << true << "slow" << 0;
        QTest::newRow("held with Alt") << true << "alt" << 0;
    }
    void doubleCtrl() {
        QFETCH(bool, on);
        QFETCH(QString, between);
        QFETCH(int, toggles);
        setHotkeys({{"double_ctrl", on}});
        if (between == "alt") {
            _kb.key(ObservedKey::Alt, true);
            // The fourth argument marks Alt as held, so these Control taps carry the Alt modifier
            // and do not count as a double tap.
            _kb.key(ObservedKey::Control, true, false, true);
            _kb.key(ObservedKey::Control, false, false, true);
            _kb.key(ObservedKey::Control, true, false, true);
            _kb.key(ObservedKey::Control, false, false, true);
            _kb.key(ObservedKey::Alt, false);
        } else {
            ctrlTap();
            if (between == "key") {
                _kb.key(ObservedKey::Other, true);
                _kb.key(ObservedKey::Other, false);
            }
            // A 150 ms gap falls inside the window. The slow row waits kDoubleCtrlMs + 100, which
            // is past it.
            _now += between == "slow" ? KeyActions::kDoubleCtrlMs + 100 : 150;
            ctrlTap();
        }
        QCOMPARE(int(received().count("toggle_capsule")), toggles);
        // A lone tap later on does nothing.
        _now += KeyActions::kDoubleCtrlMs + 100;
        ctrlTap();
        QCOMPARE(int(received().count("toggle_capsule")), toggles);
    }

    // At startup exactly three hotkeys are grabbed, because further actions wait until they are
    // named, and the key observer is running.
    void registersThreeHotkeys() {
        QCOMPARE(_kb.registered.size(), std::size_t(3));
        QVERIFY(_kb.observing);
    }

    // Ctrl+Space with the hotkey registered: placed once, toggle_capsule once, even though the
    // observer saw the same keys.
    void ctrlSpaceRegistered() {
        // Both the grabbed hotkey and the observer see this Ctrl+Space, yet only one toggle is
        // sent.
        ctrlSpaceTyped();
        QCOMPARE(received(), QStringList{"toggle_capsule"});
        QVERIFY(_state->cardExpanded);
        QCOMPARE(_desk->foreground, kSelf);
        // The 720x530 window is centred in the 1920x1040 work area: x = (1920-720)/2 = 600 and y =
        // (1040-530)/2 = 255, which gives the rect 600,255 to 1320,785.
        QCOMPARE(_desk->windows[kSelf].rect, (Rect{600, 255, 1320, 785}));
        QVERIFY(!_state->comboActive);
    }

    // Another program owns Ctrl+Space: nothing at key-down, the card and toggle_capsule at
    // Space key-up.
    void ctrlSpaceFallback() {
        // Grabs of ids 1 and 2 fail after this rebuild, so Ctrl+Space can only come through the
        // observer.
        _kb.takenIds = {1, 2};
        build();
        QVERIFY(!_kb.registered[1]);
        _kb.key(ObservedKey::Control, true);
        _kb.key(ObservedKey::Space, true, true);
        // At Space down the combination is only marked active; nothing is sent or shown until
        // Space is released.
        QVERIFY(_state->comboActive);
        QVERIFY(received().isEmpty());
        QVERIFY(!_state->cardExpanded);
        _kb.key(ObservedKey::Space, false, true);
        QCOMPARE(received(), QStringList{"toggle_capsule"});
        QVERIFY(_state->cardExpanded); // the posted activation ran
        _kb.key(ObservedKey::Control, false);
        // Releasing Ctrl afterwards adds nothing, so the action happens once per combination.
        QCOMPARE(received().size(), 1);
    }

    void comboCancelledByModifierRelease_data() {
        QTest::addColumn<int>("modifier");
        QTest::newRow("ctrl") << int(ObservedKey::Control);
        QTest::newRow("alt") << int(ObservedKey::Alt);
    }

    // With Ctrl or Alt as the held modifier, releasing that modifier before Space comes up cancels
    // the combination, so nothing is sent.
    void comboCancelledByModifierRelease() {
        QFETCH(int, modifier);
        _kb.takenIds = {1, 2};
        build();
        const auto mod = ObservedKey(modifier);
        _kb.key(mod, true);
        _kb.key(ObservedKey::Space, true, mod == ObservedKey::Control, mod == ObservedKey::Alt);
        _kb.key(mod, false);
        _kb.key(ObservedKey::Space, false);
        QVERIFY(received().isEmpty());
        // With the Windows key held the combination is someone else's.
        _kb.key(ObservedKey::Space, true, true, false, true);
        _kb.key(ObservedKey::Space, false, true, false, true);
        QVERIFY(received().isEmpty());
    }

    // "path" is either a hotkey id passed to pressHotkey or "fallback" (grabs of ids 1 and 2 fail
    // and Ctrl+Space is typed). "foregroundLevel" is set on the fake desktop as it stands.
    void switches_data() {
        QTest::addColumn<QString>("blacklist");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<bool>("ignoreFs");
        QTest::addColumn<quint64>("foreground");
        QTest::addColumn<int>("foregroundLevel");
        QTest::addColumn<QString>("path"); // hotkey id or "fallback"
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("cardShown");

        // Blacklist rows: with kOther's title matching, quit (id 3) and the fallback send nothing,
        // though the fallback still shows the card, while the grabbed id 1 still toggles. Pause
        // rows: quit and the ids still send, but with foregroundLevel 0 id 1 sends nothing and the
        // card is still shown. Fullscreen rows: with kGame in front and ignore-fs set, ids 1 and 2
        // do nothing and quit still goes through.
        const QString bl = QStringLiteral("  Game ,  Editor ");
        QTest::newRow("blacklist quit")
            << bl << false << false << quint64(kOther) << 1 << "3" << QStringList{} << false;
        QTest::newRow("blacklist fallback")
            << bl << false << false << quint64(kOther) << 1 << "fallback" << QStringList{} << true;
        QTest::newRow("blacklist hotkey, card in front")
            << bl << false << false << quint64(kOther) << 1 << "1" << QStringList{"toggle_capsule"}
            << true;
        QTest::newRow("pause quit")
            << "" << true << false << quint64(kOther) << 1 << "3" << QStringList{"quit"} << false;
        QTest::newRow("pause hotkey, card in front")
            << "" << true << false << quint64(kOther) << 1 << "1" << QStringList{"toggle_capsule"}
            << true;
        QTest::newRow("pause hotkey, foreground refused")
            << "" << true << false << quint64(kOther) << 0 << "1" << QStringList{} << true;
        QTest::newRow("pause fallback")
            << "" << true << false << quint64(kOther) << 1 << "fallback" << QStringList{} << true;
        QTest::newRow("pause show_main") << "" << true << false << quint64(kOther) << 1 << "2"
                                         << QStringList{"show_main"} << true;
        QTest::newRow("fullscreen ctrl+space")
            << "" << false << true << quint64(kGame) << 1 << "1" << QStringList{} << false;
        QTest::newRow("fullscreen alt+space")
            << "" << false << true << quint64(kGame) << 1 << "2" << QStringList{} << false;
        QTest::newRow("fullscreen quit")
            << "" << false << true << quint64(kGame) << 1 << "3" << QStringList{"quit"} << false;
        QTest::newRow("windowed with ignore-fs") << "" << false << true << quint64(kOther) << 1
                                                 << "1" << QStringList{"toggle_capsule"} << true;
    }

    void switches() {
        QFETCH(QString, blacklist);
        QFETCH(bool, pause);
        QFETCH(bool, ignoreFs);
        QFETCH(quint64, foreground);
        QFETCH(int, foregroundLevel);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QFETCH(bool, cardShown);
        // Each switch is only set when the row asks for it. init() cleared all three beforehand,
        // and "1" and "true" both count as on.
        if (!blacklist.isEmpty())
            qputenv("KS_HOTKEY_BLACKLIST", blacklist.toUtf8());
        if (pause)
            qputenv("KS_HOTKEY_PAUSE_BLUR", "1");
        if (ignoreFs)
            qputenv("KS_HOTKEY_IGNORE_FS", "true");
        _desk->foreground = foreground;
        _desk->foregroundLevel = foregroundLevel;
        if (path == QLatin1String("fallback")) {
            // The fallback rows need fresh KeyActions whose grabs of ids 1 and 2 fail.
            _kb.takenIds = {1, 2};
            build();
            ctrlSpaceTyped();
        } else {
            QVERIFY(_kb.pressHotkey(path.toInt()));
        }
        QCOMPARE(received(), expected);
        QCOMPARE(bool(_state->cardExpanded), cardShown);
    }

    // A focus-loss collapse towards a blacklisted window is held back; the poll keeps trying
    // at most every 500 ms and gets through once that window is gone.
    void blacklistHoldsBackCollapse() {
        // The list matches kOther's title "My Editor - file" through "Editor".
        qputenv("KS_HOTKEY_BLACKLIST", "Game, Editor");
        std::uint64_t now = 10000;
        FocusState::Deps fd;
        fd.state = _state.get();
        fd.ops = _ops.get();
        fd.screens = _screens.get();
        fd.foreground = _fg.get();
        fd.window = [] {
            return kSelf;
        };
        // The lambda captures the local clock by reference. focus is declared after now, so it is
        // destroyed first and never reads a dead clock.
        fd.now = [&now] {
            return now;
        };
        fd.dispatchCollapse = [this] {
            return _channel->dispatch(HotkeyChannel::EscCollapse);
        };
        FocusState focus(fd);
        // These three flags are what make a focus loss with the card open lead to a collapse.
        _state->everActivated = true;
        _state->cardExpanded = true;
        _state->blurHide = true;
        _desk->foreground = kOther;
        // Focus moves to the blacklisted kOther, so the collapse is held back.
        focus.onDeactivated(kOther, FocusState::Layer::Interceptor);
        // Ten polls 200 ms apart cover 2000 ms with kOther still in front, and none of them may
        // dispatch.
        for (int i = 0; i < 10; ++i) {
            now += 200;
            focus.pollOnce();
        }
        QVERIFY(received().isEmpty());
        QVERIFY(!_state->collapseDispatched);
        // No window is in front now. Adding 600 ms passes the 500 ms spacing, so the next poll
        // retries and the collapse goes through.
        _desk->foreground = 0;
        now += 600;
        focus.pollOnce();
        QCOMPARE(received(), QStringList{"esc_collapse"});
    }

    // Auto-repeated key-downs while Escape is held send nothing more: two separate presses give
    // two collapses.
    void escapeOncePerPress() {
        _state->cardExpanded = true;
        _kb.key(ObservedKey::Escape, true);
        _kb.key(ObservedKey::Escape, true); // auto-repeat
        _kb.key(ObservedKey::Escape, true);
        _kb.key(ObservedKey::Escape, false);
        _kb.key(ObservedKey::Escape, true);
        _kb.key(ObservedKey::Escape, false);
        QCOMPARE(received(), (QStringList{"esc_collapse", "esc_collapse"}));
        // Once the card is collapsed, Escape sends nothing.
        _state->cardExpanded = false;
        _kb.key(ObservedKey::Escape, true);
        _kb.key(ObservedKey::Escape, false);
        QCOMPARE(received().size(), 2);
    }

    // dispatch returns false while the channel is not ready, and also for an unknown id such as 99
    // even when it is ready. Only the ready Quit reaches the application.
    void notReadyNotSent() {
        _state->hotkeyChannelReady = false;
        QVERIFY(!_channel->dispatch(HotkeyChannel::Quit));
        QVERIFY(!_channel->dispatch(99));
        _state->hotkeyChannelReady = true;
        QVERIFY(!_channel->dispatch(99));
        QVERIFY(_channel->dispatch(HotkeyChannel::Quit));
        QCOMPARE(received(), QStringList{"quit"});
    }

    // Only the "expanded" key of a map changes cardExpanded, and "seq" is ignored. A map without
    // the key, a list or a bare bool leaves the state as it was, and the call still succeeds.
    void setCardExpanded_data() {
        QTest::addColumn<QVariant>("arg");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("true") << QVariant(QVariantMap{{"expanded", true}}) << false << true;
        QTest::newRow("false, seq ignored")
            << QVariant(QVariantMap{{"expanded", false}, {"seq", 4}}) << true << false;
        QTest::newRow("key missing") << QVariant(QVariantMap{{"seq", 4}}) << true << true;
        QTest::newRow("not a map") << QVariant(QVariantList{true}) << false << false;
        QTest::newRow("bare bool") << QVariant(true) << false << false;
    }

    void setCardExpanded() {
        QFETCH(QVariant, arg);
        QFETCH(bool, before);
        QFETCH(bool, after);
        _state->cardExpanded = before;
        // This is a second application-side channel that calls into the host end.
        MethodChannel app(_hub.get(), QStringLiteral("kestrova/hotkey"), ChannelSide::App);
        std::optional<MethodResult> result;
        app.invokeMethod(QStringLiteral("set_card_expanded"), arg, this,
                         [&](const MethodResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isSuccess());
        QCOMPARE(bool(_state->cardExpanded), after);
        result.reset();
        // toggle_capsule goes from host to application. Called from the application end, the host
        // answers NotImplemented.
        app.invokeMethod(QStringLiteral("toggle_capsule"), {}, this,
                         [&](const MethodResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->kind, MethodResult::Kind::NotImplemented);
    }

    void trayMenu() {
        bool quitRan = false;
        TrayMenu::Actions actions;
        // Tray items reach the application through HotkeyChannel::call with argument 0; the test
        // checks this through _args.
        actions.callHotkey = [this](const QString& m) {
            return _channel->call(m, 0);
        };
        actions.quit = [&] {
            quitRan = true;
        };
        TrayMenu tray(actions);
        QObject owner;
        tray.watch(&owner);
        auto* icon = new QSystemTrayIcon(&owner);
        // The icon is created after watch(). QTRY waits until the tray menu has been attached to
        // it as its context menu.
        QTRY_COMPARE(icon->contextMenu(), tray.menu());
        const QList<QAction*> items = tray.menu()->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QStringLiteral("打开青梭"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->text(), QStringLiteral("退出青梭"));

        // Only Trigger sends tray_show_main. Context opens the menu and sends nothing, so exactly
        // one call is recorded.
        emit icon->activated(QSystemTrayIcon::Trigger);
        emit icon->activated(QSystemTrayIcon::Context); // the menu's business, not an action
        QCOMPARE(received(), QStringList{"tray_show_main"});
        QCOMPARE(_args.value(0), QVariant(0));
        // The first item sends a second call.
        items[0]->trigger();
        QCOMPARE(received().size(), 2);
        QVERIFY(!quitRan);
        // Quit runs the quit action directly and sends nothing over the channel.
        items[2]->trigger();
        QVERIFY(quitRan);
        QCOMPARE(received().size(), 2);
    }
};

QTEST_MAIN(TstHotkeyActions)
#include "tst_hotkey_actions.moc"
