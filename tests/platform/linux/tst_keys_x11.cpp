// Global keys and focus-loss collapse on a real X server with a window manager: keys typed
// with xdotool reach the application's end of kestrova/hotkey exactly as the user would see.
#include "channel/method_channel.h"
#include "host/debug_log.h"
#include "host/window/host_window.h"
#include "host/window/window_state.h"
#include "support/hotkey_request.h"
#include "support/test_env.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

using namespace ks;

namespace {

bool run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// A plain X client of our own: another "program" for focus and key grabs.
class OtherClient {
public:
    OtherClient() {
        _c = xcb_connect(nullptr, nullptr);
        _root = xcb_setup_roots_iterator(xcb_get_setup(_c)).data->root;
    }
    ~OtherClient() { xcb_disconnect(_c); }

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(_c, xcb_intern_atom(_c, 0, strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }

    bool hasWindowManager() {
        auto cookie =
            xcb_get_property(_c, 0, _root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
        auto* r = xcb_get_property_reply(_c, cookie, nullptr);
        const bool found = r && xcb_get_property_value_length(r) >= 4;
        std::free(r);
        return found;
    }

    // Grabs Ctrl+Space in every lock variant, as an input method would.
    bool grabCtrlSpace(std::uint8_t keycode) { return grabAll(XCB_MOD_MASK_CONTROL, keycode); }

    // Grabs the combination in every lock variant.
    bool grabAll(std::uint16_t mods, std::uint8_t keycode) {
        bool ok = true;
        const int locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                             XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
        for (const int lock : locks) {
            auto cookie =
                xcb_grab_key_checked(_c, 1, _root, static_cast<std::uint16_t>(mods | lock), keycode,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (auto* e = xcb_request_check(_c, cookie)) {
                ok = false;
                std::free(e);
            }
        }
        return ok;
    }

    // Whether this client could take the combination itself: false while someone else
    // holds the grab. A grab that succeeds is given back at once.
    bool canGrab(std::uint16_t mods, std::uint8_t keycode) {
        auto cookie = xcb_grab_key_checked(_c, 1, _root, mods, keycode, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
        if (auto* e = xcb_request_check(_c, cookie)) {
            std::free(e);
            return false;
        }
        xcb_ungrab_key(_c, keycode, _root, mods);
        xcb_flush(_c);
        return true;
    }

    // Gives `keycode` the single keysym `sym` (0: none), as a layout switch does.
    bool remap(std::uint8_t keycode, xcb_keysym_t sym) {
        const xcb_setup_t* setup = xcb_get_setup(_c);
        auto* r = xcb_get_keyboard_mapping_reply(
            _c, xcb_get_keyboard_mapping(_c, setup->min_keycode, 1), nullptr);
        if (!r)
            return false;
        const int per = r->keysyms_per_keycode;
        std::free(r);
        std::vector<xcb_keysym_t> syms(std::size_t(per), 0);
        syms[0] = sym;
        auto cookie =
            xcb_change_keyboard_mapping_checked(_c, 1, keycode, std::uint8_t(per), syms.data());
        if (auto* e = xcb_request_check(_c, cookie)) {
            std::free(e);
            return false;
        }
        return true;
    }

    xcb_window_t openWindow() {
        const xcb_window_t w = xcb_generate_id(_c);
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(_c)).data;
        xcb_create_window(_c, XCB_COPY_FROM_PARENT, w, _root, 50, 50, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
        const char* title = "Other program";
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                            8, strlen(title), title);
        xcb_map_window(_c, w);
        xcb_flush(_c);
        return w;
    }

private:
    xcb_connection_t* _c;
    xcb_window_t _root;
};

// The first keycode carrying `keysym`; with keysym 0, the first keycode carrying nothing.
std::uint8_t keycodeOf(xcb_keysym_t keysym) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int n = setup->max_keycode - setup->min_keycode + 1;
    auto* r = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, n),
                                             nullptr);
    std::uint8_t found = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        const int per = r->keysyms_per_keycode;
        for (int k = 0; k < n && !found; ++k) {
            bool empty = true;
            for (int j = 0; j < per; ++j) {
                const xcb_keysym_t s = syms[k * per + j];
                empty = empty && s == 0;
                if (keysym != 0 && s == keysym)
                    found = static_cast<std::uint8_t>(setup->min_keycode + k);
            }
            if (keysym == 0 && empty)
                found = static_cast<std::uint8_t>(setup->min_keycode + k);
        }
        std::free(r);
    }
    xcb_disconnect(c);
    return found;
}

std::uint8_t spaceKeycode() {
    return keycodeOf(0x20);
}

} // namespace

class TstKeysX11 : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;
    QProcess _wm;
    QStringList _received;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<WindowState> _state;
    std::unique_ptr<HostWindow> _host;

    QString log() {
        DebugLog::close();
        QFile f(QString::fromStdString(DebugLog::filePath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void startHost() {
        _received.clear();
        _hub = std::make_unique<ChannelHub>();
        _hub->setHandler(QStringLiteral("kestrova/hotkey"), ChannelSide::App, this,
                         [this](const MethodCall& call, const Reply& reply) {
                             _received << call.method;
                             reply(MethodResult::success());
                         });
        _state = std::make_unique<WindowState>();
        _host = std::make_unique<HostWindow>(ProcessRole::Main, _hub.get(), HostPlatform::native(),
                                             _state.get());
        QVERIFY(_host->create());
    }

    // Waits long enough for a second, wrong delivery to show up.
    void settle() { QTest::qWait(400); }

    QVariantMap setHotkeys(const QVariantMap& request) {
        return test::setHotkeys(_hub.get(), this, request);
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs an X server");
        if (QStandardPaths::findExecutable("openbox").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs openbox and xdotool");
        QFile::setPermissions(_tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        _env.set("XDG_RUNTIME_DIR", _tmp.path());
        _env.set("TMPDIR", _tmp.path());
        _env.unset("KS_HOTKEY_BLACKLIST");
        _env.unset("KS_HOTKEY_PAUSE_BLUR");
        _env.unset("KS_HOTKEY_IGNORE_FS");
        _wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(_wm.waitForStarted(5000));
        OtherClient probe;
        QTRY_VERIFY_WITH_TIMEOUT(probe.hasWindowManager(), 10000);
    }

    void cleanupTestCase() {
        if (_wm.state() != QProcess::NotRunning) {
            _wm.terminate();
            if (!_wm.waitForFinished(3000))
                _wm.kill();
        }
    }

    void cleanup() {
        if (_host)
            _host->shutdown();
        _host.reset();
        _hub.reset();
    }

    void hotkeysAndFocusLoss() {
        startHost();
        QVERIFY2(log().contains("[KS] RegisterHotKey Ctrl+Space: result=1 err=0"),
                 qPrintable(log()));
        QVERIFY(run({"mousemove", "300", "300"}));
        QVERIFY(run({"key", "ctrl+space"}));
        QTRY_COMPARE(_received, QStringList{"toggle_capsule"});
        settle();
        QCOMPARE(_received, QStringList{"toggle_capsule"});
        QVERIFY(_state->cardExpanded);
        // 720x530 centred in the 1920x1080 work area of the only monitor.
        QTRY_COMPARE(_host->window()->geometry(), QRect(600, 275, 720, 530));
        QTRY_VERIFY(_host->window()->isActive());

        QVERIFY(run({"key", "ctrl+alt+q"}));
        QTRY_COMPARE(_received, (QStringList{"toggle_capsule", "quit"}));

        // After the grace period, another program taking the focus collapses the card.
        _state->blurHide = true;
        QTest::qWait(1600);
        OtherClient other;
        const xcb_window_t w = other.openWindow();
        QVERIFY(run({"windowactivate", "--sync", QString::number(w)}));
        QTRY_COMPARE(_received, (QStringList{"toggle_capsule", "quit", "esc_collapse"}));
        settle();
        QCOMPARE(_received.count("esc_collapse"), 1);
        QVERIFY(_state->cardExpanded); // collapsing is the application's decision
    }

    // A layout change that moves "q" to another key: the Ctrl+Alt+Q grab moves with it, the
    // old key is let go, and the combination typed on the new key reaches the application.
    void layoutChangeMovesTheGrabs() {
        startHost();
        OtherClient other;
        const std::uint8_t oldQ = keycodeOf(0x71);
        const std::uint8_t spare = keycodeOf(0);
        QVERIFY(oldQ != 0 && spare != 0);
        const auto ctrlAlt = std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QVERIFY(!other.canGrab(ctrlAlt, oldQ)); // ours
        QVERIFY(other.canGrab(ctrlAlt, spare));
        auto restore = qScopeGuard([&] {
            other.remap(spare, 0);
            other.remap(oldQ, 0x71);
        });
        QVERIFY(other.remap(oldQ, 0xffc9)); // F12 where q was
        QVERIFY(other.remap(spare, 0x71));
        QTRY_VERIFY(!other.canGrab(ctrlAlt, spare));
        QVERIFY(other.canGrab(ctrlAlt, oldQ));
        QVERIFY(run({"key", "ctrl+alt+q"}));
        QTRY_COMPARE(_received, QStringList{"quit"});
    }

    void fallbackWhenCtrlSpaceIsTaken() {
        OtherClient inputMethod;
        const std::uint8_t space = spaceKeycode();
        QVERIFY(space != 0);
        QVERIFY(inputMethod.grabCtrlSpace(space));
        startHost();
        QVERIFY2(log().contains("[KS] RegisterHotKey Ctrl+Space: result=0 err=10"),
                 qPrintable(log()));
        QVERIFY(run({"keydown", "ctrl+space"}));
        settle();
        QVERIFY(_received.isEmpty()); // nothing at key-down
        QVERIFY(_state->comboActive);
        QVERIFY(run({"keyup", "space"}));
        QTRY_COMPARE(_received, QStringList{"toggle_capsule"});
        QVERIFY(run({"keyup", "ctrl"}));
        QTRY_VERIFY(_state->cardExpanded);
        settle();
        QCOMPARE(_received, QStringList{"toggle_capsule"});
        QVERIFY(log().contains("[KS] Ctrl/Alt+Space KEYUP: posting kActivateMsg"));
        // Asked again (as the application does at start and from its settings page): still
        // taken, and the answer says the fallback covers it.
        const QVariantMap showHide =
            setHotkeys({{"show_hide", "Ctrl+Space"}}).value("show_hide").toMap();
        QCOMPARE(showHide.value("ok").toBool(), false);
        QCOMPARE(showHide.value("error").toInt(), 10);
        QCOMPARE(showHide.value("fallback").toBool(), true);
    }

    // The window manager holds Alt+Space (its window menu): the answer names it.
    void theWindowManagerIsNamedAsTheHolder() {
        // The window manager grabs its keys again after a keyboard change (the layout test
        // before this one): wait until it holds Alt+Space, which takes a while on a busy machine.
        OtherClient probe;
        QTRY_VERIFY_WITH_TIMEOUT(!probe.canGrab(XCB_MOD_MASK_1, spaceKeycode()), 20000);
        startHost();
        const QVariantMap showHide =
            setHotkeys({{"show_hide", "Alt+Space"}}).value("show_hide").toMap();
        QCOMPARE(showHide.value("ok").toBool(), false);
        QCOMPARE(showHide.value("owner_kind").toString(), QString("window_manager"));
        QCOMPARE(showHide.value("owner").toString(), QString("Openbox"));
        QCOMPARE(showHide.value("fallback").toBool(), false);
    }

    // A combination chosen in the settings page opens the launcher at once, and the old one
    // is let go for whoever wants it.
    void aNewCombinationWorksWithoutARestart() {
        startHost();
        const QVariantMap showHide =
            setHotkeys({{"show_hide", "Ctrl+Alt+K"}}).value("show_hide").toMap();
        QVERIFY(showHide.value("ok").toBool());
        QVERIFY(log().contains("[KS] RegisterHotKey Ctrl+Alt+K: result=1 err=0"));
        QVERIFY(run({"mousemove", "300", "300"}));
        QVERIFY(run({"key", "ctrl+alt+k"}));
        QTRY_COMPARE(_received, QStringList{"toggle_capsule"});
        OtherClient other;
        QVERIFY(other.canGrab(XCB_MOD_MASK_CONTROL, spaceKeycode()));
        QVERIFY(run({"key", "ctrl+space"}));
        settle();
        QCOMPARE(_received, QStringList{"toggle_capsule"});
        // And back.
        QVERIFY(setHotkeys({{"show_hide", "Ctrl+Space"}})
                    .value("show_hide")
                    .toMap()
                    .value("ok")
                    .toBool());
        QVERIFY(run({"key", "ctrl+space"}));
        QTRY_COMPARE(_received, (QStringList{"toggle_capsule", "toggle_capsule"}));
    }

    // The AI chat shortcut recorded in the settings page is grabbed at once and its press
    // reaches the application as its action; held by another client it is reported taken.
    void theAiHotkeyReachesTheApplication() {
        startHost();
        QVariantMap ai = setHotkeys({{"ai_chat", "Ctrl+Alt+J"}}).value("ai_chat").toMap();
        QVERIFY(ai.value("ok").toBool());
        QVERIFY2(log().contains("[KS] RegisterHotKey Ctrl+Alt+J (ai_chat): result=1 err=0"),
                 qPrintable(log()));
        QVERIFY(run({"mousemove", "300", "300"}));
        QVERIFY(run({"key", "ctrl+alt+j"}));
        QTRY_COMPARE(_received, QStringList{"ai_chat"});
        QTRY_VERIFY(_state->cardExpanded);
        // Let go, then taken by somebody else before it is asked for again.
        QVERIFY(setHotkeys({{"ai_chat", ""}}).value("ai_chat").isNull());
        OtherClient other;
        const std::uint8_t j = keycodeOf('j');
        QVERIFY(j != 0);
        QVERIFY(other.grabAll(std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), j));
        ai = setHotkeys({{"ai_chat", "Ctrl+Alt+J"}}).value("ai_chat").toMap();
        QCOMPARE(ai.value("ok").toBool(), false);
        QCOMPARE(ai.value("error").toInt(), 10);
        QVERIFY(setHotkeys({}).value("show_hide").toMap().value("ok").toBool());
    }
};

QTEST_MAIN(TstKeysX11)
#include "tst_keys_x11.moc"
