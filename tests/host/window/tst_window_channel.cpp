// Every method of kestrova/window and kestrova/hitregion, called over a real channel hub the
// way the application calls them, against the fake platform.
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_outbox.h"
#include "host/debug_log.h"
#include "platform/fake/fake_window_system.h"
#include "host/window/window_channel.h"
#include "host/window/window_state.h"
#include "support/platform_metatypes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace QTest {
// Lets QCOMPARE print a Rect as Rect(left,top,right,bottom) on failure; qstrdup is used because
// QTest frees the string with delete[].
template <> char* toString(const ks::platform::Rect& r) {
    return qstrdup(
        QString("Rect(%1,%2,%3,%4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom).toLatin1());
}
} // namespace QTest

using namespace ks;
using platform::Monitor;
using platform::Rect;
using platform::fake::FakeDesktop;
using platform::fake::FakeNativeWindowOps;
using platform::fake::FakeScreens;
using platform::fake::FakeWindow;

namespace {

// Every test window lives under this handle in the fake desktop.
constexpr platform::WindowHandle kWin = 7;
// deps.now returns this fixed clock, so deadlines such as blurGuard and shownAt compare exactly.
constexpr std::uint64_t kNow = 100000;

// scale defaults to 1.0 and primary to true, which is the case most tests need.
Monitor monitor(Rect bounds, Rect work, double scale = 1.0, bool primary = true) {
    return Monitor{bounds, work, scale, primary};
}

} // namespace

class TstWindowChannel : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // These are held by pointer so that init can rebuild each fake from scratch; _ops and _screens
    // point into _desk and are rebuilt with it.
    std::unique_ptr<FakeDesktop> _desk;
    std::unique_ptr<FakeNativeWindowOps> _ops;
    std::unique_ptr<FakeScreens> _screens;
    std::unique_ptr<WindowState> _state;
    std::unique_ptr<CapsuleCommandQueue> _capsule;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<WindowChannel> _channel;
    // deps.window returns this at call time, so setting it to 0 after build() still reaches the
    // channel.
    platform::WindowHandle _handle = kWin;
    // Records, in call order, the delays in milliseconds passed to deps.armFocusRetry.
    std::vector<int> _focusRetryArmed;
    // Only build() reads this; after changing it, call build() again for it to apply.
    bool _capsuleRole = false;

    FakeWindow& win() { return _desk->windows[kWin]; }

    void build() {
        // The old channel is destroyed before the new one is made on the same hub.
        _channel.reset();
        WindowChannel::Deps deps;
        deps.ops = _ops.get();
        deps.screens = _screens.get();
        deps.state = _state.get();
        deps.capsule = _capsule.get();
        deps.isCapsule = _capsuleRole;
        deps.window = [this] {
            return _handle;
        };
        deps.armFocusRetry = [this](int ms) {
            _focusRetryArmed.push_back(ms);
        };
        deps.now = [] {
            return kNow;
        };
        _channel = std::make_unique<WindowChannel>(_hub.get(), std::move(deps));
    }

    // Invokes a method the way the application does and spins the event loop until the reply
    // callback fires; after 2000 ms it returns a made-up "test"/"no answer" error, so a method
    // that never answers fails its comparison instead of hanging the run.
    MethodResult call(const QString& channel, const QString& method, const QVariant& args = {}) {
        MethodChannel app(_hub.get(), channel, ChannelSide::App);
        std::optional<MethodResult> got;
        app.invokeMethod(method, args, this, [&](const MethodResult& r) { got = r; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 2000))
            return MethodResult::error("test", "no answer");
        return *got;
    }
    MethodResult window(const QString& method, const QVariant& args = {}) {
        return call("kestrova/window", method, args);
    }
    // Every hitregion call here goes to its set method.
    MethodResult hit(const QVariant& args) { return call("kestrova/hitregion", "set", args); }

    QByteArray logText() {
        QFile f(QString::fromStdString(DebugLog::filePath()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    // Drains the queue and returns its only command; any other count comes back as text such as
    // "<2 commands>", so a QCOMPARE failure shows how many were sent.
    std::string onlyCapsuleCommand() {
        const std::vector<std::string> sent = _capsule->takeAll();
        if (sent.size() != 1)
            // Built with append: GCC 12 warns falsely (-Wrestrict) on "literal" + string at -O2.
            return std::string("<").append(std::to_string(sent.size())).append(" commands>");
        return sent.front();
    }

private slots:
    void initTestCase() {
        // Points TMPDIR at a directory owned by this test object, then closes any debug log
        // already open.
        qputenv("TMPDIR", _tmp.path().toLocal8Bit());
        DebugLog::close();
    }

    void init() {
        QFile::remove(QString::fromStdString(DebugLog::filePath()));
        DebugLog::close();
        // Each test starts with a 1920 x 1080 primary monitor whose work area stops 40 pixels
        // short, the cursor at (500, 500), and one visible 800 x 600 window at (100, 100).
        _desk = std::make_unique<FakeDesktop>();
        _desk->monitors = {monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040})};
        _desk->cursor = platform::Point{500, 500};
        FakeWindow w;
        w.rect = {100, 100, 900, 700};
        w.visible = true;
        _desk->windows[kWin] = w;
        _ops = std::make_unique<FakeNativeWindowOps>(_desk.get());
        _screens = std::make_unique<FakeScreens>(_desk.get());
        _state = std::make_unique<WindowState>();
        _capsule = std::make_unique<CapsuleCommandQueue>();
        _hub = std::make_unique<ChannelHub>();
        _handle = kWin;
        _capsuleRole = false;
        _focusRetryArmed.clear();
        // build() runs last, once every dependency it points at exists.
        build();
    }

    void unknownMethodsAreNotImplemented_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::newRow("window") << "kestrova/window"
                                << "maximize";
        // Method names match case by case: settopcenter is not setTopCenter.
        QTest::newRow("window, case matters") << "kestrova/window"
                                              << "settopcenter";
        QTest::newRow("hitregion") << "kestrova/hitregion"
                                   << "clear";
    }
    void unknownMethodsAreNotImplemented() {
        QFETCH(QString, channel);
        QFETCH(QString, method);
        QCOMPARE(call(channel, method).kind, MethodResult::Kind::NotImplemented);
    }

    void setTopCenter_data() {
        QTest::addColumn<Rect>("work");
        QTest::addColumn<Rect>("expected");
        // The 800 x 600 window goes to the work area's top edge, centred across it: (1920 - 800) /
        // 2 = 560.
        QTest::newRow("primary") << Rect{0, 0, 1920, 1040} << Rect{560, 0, 1360, 600};
        // A work area starting at y 28 moves the top down to 28; the size is kept.
        QTest::newRow("work area below a top panel")
            << Rect{0, 28, 1920, 1080} << Rect{560, 28, 1360, 628};
    }
    void setTopCenter() {
        QFETCH(Rect, work);
        QFETCH(Rect, expected);
        _desk->monitors = {monitor({0, 0, 1920, 1080}, work)};
        QVERIFY(window("setTopCenter").isSuccess());
        QCOMPARE(win().rect, expected);
    }
    void setTopCenterWithoutMonitorLeavesWindow() {
        _desk->monitors.clear();
        // The call still reports success, and the rect stays as it was.
        QVERIFY(window("setTopCenter").isSuccess());
        QCOMPARE(win().rect, (Rect{100, 100, 900, 700}));
    }

    void setDesktopBoundsInLogicalPixels() {
        // The monitor is 2560 x 1440 at 1.5, with a work area 1392 high.
        _desk->monitors = {monitor({0, 0, 2560, 1440}, {0, 0, 2560, 1392}, 1.5)};
        win().scale = 1.5;
        const MethodResult r = window("setDesktopBounds");
        QVERIFY(r.isSuccess());
        const QVariantMap m = r.value.toMap();
        QCOMPARE(m.size(), 4);
        // The width is sent as a double, not an integer, since logical sizes may be fractional.
        QCOMPARE(m["width"].typeId(), QMetaType::Double);
        // Width 2560 / 1.5 = 1706.67 and height 1392 / 1.5 = 928: the work area in logical pixels.
        QVERIFY(qAbs(m["width"].toDouble() - 1706.67) < 0.005);
        QCOMPARE(m["height"].toDouble(), 928.0);
        QCOMPARE(m["x"].toDouble(), 0.0);
        QCOMPARE(m["y"].toDouble(), 0.0);
    }
    void setDesktopBoundsWithoutMonitorOrWindow_data() {
        QTest::addColumn<bool>("noWindow");
        QTest::newRow("no monitor") << false;
        QTest::newRow("no window") << true;
    }
    void setDesktopBoundsWithoutMonitorOrWindow() {
        QFETCH(bool, noWindow);
        // Both cases give the same NO_MONITOR error, so a zero window handle is reported like a
        // missing monitor.
        if (noWindow)
            _handle = 0;
        else
            _desk->monitors.clear();
        const MethodResult r = window("setDesktopBounds");
        QCOMPARE(r.kind, MethodResult::Kind::Error);
        QCOMPARE(r.code, QString("NO_MONITOR"));
        QCOMPARE(r.message, QString("Cannot get monitor info"));
    }

    void setLayered() {
        QVERIFY(window("setLayered").isSuccess());
        // The fake counts the calls, and exactly one enable is expected.
        QCOMPARE(win().transparencyEnabled, 1);
    }

    void setClickThrough_data() {
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<bool>("expected");
        QTest::newRow("on") << QVariant(QVariantMap{{"enabled", true}}) << true;
        QTest::newRow("off") << QVariant(QVariantMap{{"enabled", false}}) << false;
        QTest::newRow("absent means off") << QVariant() << false;
    }
    void setClickThrough() {
        QFETCH(QVariant, args);
        QFETCH(bool, expected);
        // State and window start opposite to the expected value, so a call that changes nothing
        // fails.
        _state->clickThrough = !expected;
        win().clickThrough = !expected;
        QVERIFY(window("setClickThrough", args).isSuccess());
        QCOMPARE(_state->clickThrough.load(), expected);
        QCOMPARE(win().clickThrough, expected);
    }

    void setWindowSize_data() {
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Rect>("expected");
        QTest::addColumn<bool>("sizeSet");
        const Rect unchanged{100, 100, 900, 700};
        // The size is the logical size times the window's scale, applied from the current top-left
        // corner: 400 x 300 gives right 500 and bottom 400.
        QTest::newRow("100 %") << QVariant(QVariantMap{{"w", 400.0}, {"h", 300.0}}) << 1.0
                               << Rect{100, 100, 500, 400} << true;
        // 401 x 1.5 = 601.5 rounds to 602 and 300.5 x 1.5 = 450.75 rounds to 451, giving right 702
        // and bottom 551.
        QTest::newRow("150 %, rounded") << QVariant(QVariantMap{{"w", 401.0}, {"h", 300.5}}) << 1.5
                                        << Rect{100, 100, 702, 551} << true;
        // A zero or negative dimension, or no map at all, leaves both the window and sizeSet
        // untouched.
        QTest::newRow("w = 0") << QVariant(QVariantMap{{"w", 0.0}, {"h", 300.0}}) << 1.0
                               << unchanged << false;
        QTest::newRow("negative h")
            << QVariant(QVariantMap{{"w", 10.0}, {"h", -1.0}}) << 1.0 << unchanged << false;
        QTest::newRow("no arguments") << QVariant() << 1.0 << unchanged << false;
    }
    void setWindowSize() {
        QFETCH(QVariant, args);
        QFETCH(double, scale);
        QFETCH(Rect, expected);
        QFETCH(bool, sizeSet);
        win().scale = scale;
        QVERIFY(window("setWindowSize", args).isSuccess());
        QCOMPARE(win().rect, expected);
        QCOMPARE(_state->sizeSet.load(), sizeSet);
        const QByteArray log = logText();
        QVERIFY(log.contains("[KS] setWindowSize: w="));
        // The request line is logged every time; the arrow line appears only when a size was
        // applied.
        QCOMPARE(log.contains("[KS] setWindowSize: ->"), sizeSet);
    }

    void setWindowBounds_data() {
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Rect>("expected");
        // Position and size are both scaled: (10, 20) becomes (15, 30), and 600 x 400 becomes 900
        // x 600.
        QTest::newRow("150 %") << QVariant(QVariantMap{
                                      {"x", 10.0}, {"y", 20.0}, {"w", 600.0}, {"h", 400.0}})
                               << 1.5 << Rect{15, 30, 915, 630};
        QTest::newRow("h = 0 does nothing")
            << QVariant(QVariantMap{{"x", 10.0}, {"y", 20.0}, {"w", 600.0}, {"h", 0.0}}) << 1.0
            << Rect{100, 100, 900, 700};
    }
    void setWindowBounds() {
        QFETCH(QVariant, args);
        QFETCH(double, scale);
        QFETCH(Rect, expected);
        win().scale = scale;
        QVERIFY(window("setWindowBounds", args).isSuccess());
        QCOMPARE(win().rect, expected);
        // sizeSet is true exactly when the rect moved from its starting value.
        QCOMPARE(_state->sizeSet.load(), expected != (Rect{100, 100, 900, 700}));
    }

    void setWindowRegion() {
        // A null argument clears any shape, giving back the full window.
        QVERIFY(window("setWindowRegion", QVariant::fromValue(nullptr)).isSuccess());
        QCOMPARE(win().shapeCleared, 1);
        QVERIFY(logText().contains("[KS] setWindowRegion: null -> full window"));
    }

    void setBlurGuard_data() {
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<quint64>("expected");
        // A positive ms sets the guard to now plus ms: 100000 + 500 = 100500.
        QTest::newRow("500 ms") << QVariant(QVariantMap{{"ms", 500}}) << quint64(kNow + 500);
        // A zero, negative or missing ms clears the guard to 0, replacing the 42 set below.
        QTest::newRow("-5 clears") << QVariant(QVariantMap{{"ms", -5}}) << quint64(0);
        QTest::newRow("0 clears") << QVariant(QVariantMap{{"ms", 0}}) << quint64(0);
        QTest::newRow("absent clears") << QVariant() << quint64(0);
    }
    void setBlurGuard() {
        QFETCH(QVariant, args);
        QFETCH(quint64, expected);
        _state->blurGuard = 42;
        QVERIFY(window("setBlurGuard", args).isSuccess());
        QCOMPARE(quint64(_state->blurGuard.load()), expected);
        // The ms line is logged only when a guard was set.
        QCOMPARE(logText().contains("[KS] setBlurGuard: 500 ms"), expected != 0);
    }

    void setBlurHideAndAlwaysOnTop_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QByteArray>("logLine");
        QTest::newRow("blur hide default")
            << "setBlurHide" << QVariant() << true << QByteArray("[KS] setBlurHide: true");
        QTest::newRow("blur hide off") << "setBlurHide" << QVariant(QVariantMap{{"enabled", false}})
                                       << false << QByteArray("[KS] setBlurHide: false");
        QTest::newRow("on top default")
            << "setAlwaysOnTop" << QVariant() << true << QByteArray("[KS] setAlwaysOnTop: true");
        QTest::newRow("on top off") << "setAlwaysOnTop" << QVariant(QVariantMap{{"onTop", false}})
                                    << false << QByteArray("[KS] setAlwaysOnTop: false");
    }
    void setBlurHideAndAlwaysOnTop() {
        QFETCH(QString, method);
        QFETCH(QVariant, args);
        QFETCH(bool, expected);
        QFETCH(QByteArray, logLine);
        // Start from the opposite value so a call that changes nothing fails.
        _state->blurHide = !expected;
        win().topMost = !expected;
        QVERIFY(window(method, args).isSuccess());
        if (method == "setBlurHide")
            QCOMPARE(_state->blurHide.load(), expected);
        else
            QCOMPARE(win().topMost, expected);
        QVERIFY(logText().contains(logLine));
    }

    void hideOffScreen_data() {
        QTest::addColumn<Rect>("before");
        QTest::addColumn<Rect>("after");
        QTest::newRow("keeps size")
            << Rect{100, 100, 900, 700} << Rect{-32000, -32000, -31200, -31400};
        QTest::newRow("collapsed window gets the card size")
            << Rect{0, 0, 2, 1} << Rect{-32000, -32000, -32000 + 720, -32000 + 530};
    }
    void hideOffScreen() {
        QFETCH(Rect, before);
        QFETCH(Rect, after);
        win().rect = before;
        QVERIFY(window("hideOffScreen").isSuccess());
        QCOMPARE(win().rect, after);
        // Parking also keeps the window topmost.
        QVERIFY(win().topMost);
        QVERIFY(win().visible);                                 // parked, never hidden
        QCOMPARE(_desk->foreground, platform::WindowHandle(0)); // not activated
    }

    void showFromIdle_data() {
        QTest::addColumn<QVariant>("bounds"); // setWindowBounds before, or none
        QTest::addColumn<double>("scale");
        QTest::addColumn<Rect>("expected");
        // Work area 1920 x 1040 at (0, 0).
        QTest::newRow("remembered 600 x 400: centred at half the free height")
            << QVariant(QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 600.0}, {"h", 400.0}}) << 1.0
            << Rect{660, 320, 1260, 720};
        QTest::newRow("remembered height 180: a quarter of the free height")
            << QVariant(QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 600.0}, {"h", 180.0}}) << 1.0
            << Rect{660, 215, 1260, 395};
        QTest::newRow("no size set: the card size")
            << QVariant() << 1.0 << Rect{600, 255, 1320, 785};
        // At 1.5 the card is 1080 x 795: x (1920 - 1080) / 2 = 420, and y 245 / 2 = 122.5 ends up
        // as 122.
        QTest::newRow("no size set at 150 %") << QVariant() << 1.5 << Rect{420, 122, 1500, 917};
    }
    void showFromIdle() {
        QFETCH(QVariant, bounds);
        QFETCH(double, scale);
        QFETCH(Rect, expected);
        win().scale = scale;
        if (bounds.isValid())
            QVERIFY(window("setWindowBounds", bounds).isSuccess());
        // These are leftovers from an earlier show that showFromIdle must reset.
        _state->collapseDispatched = true;
        _state->comboActive = true;
        _state->focusRetries = 3;
        QVERIFY(window("showFromIdle").isSuccess());
        QCOMPARE(win().rect, expected);
        QVERIFY(win().visible);
        // The blur guard is now plus 10000 ms, and shownAt is the fixed clock.
        QCOMPARE(_state->blurGuard.load(), kNow + 10000);
        QCOMPARE(_state->shownAt.load(), kNow);
        QVERIFY(_state->cardExpanded);
        QVERIFY(!_state->collapseDispatched);
        QVERIFY(!_state->comboActive);
        QVERIFY(!_state->everActivated); // left for the activation event
        QCOMPARE(_state->focusRetries.load(), 0);
        QCOMPARE(_desk->foreground, kWin);
        // Exactly one retry is armed, 500 ms after the show.
        QCOMPARE(_focusRetryArmed, std::vector<int>{500});
        const QByteArray log = logText();
        QVERIFY(log.contains("[KS] showFromIdle called"));
        QVERIFY(log.contains("[KS] showFromIdle: card_expanded=1 (ever_activated left for "
                             "WM_ACTIVATE)"));
    }
    void showFromIdleUsesTheMonitorUnderTheCursorAndFitsIt() {
        // A small second monitor to the right, cursor on it; the remembered size is too big.
        _desk->monitors.push_back(monitor({1920, 0, 2944, 768}, {1920, 0, 2944, 600}, 1.0, false));
        _desk->cursor = platform::Point{2000, 300};
        // The remembered 1600 x 900 size is larger than the second monitor's work area.
        QVERIFY(window("setWindowBounds",
                       QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 1600.0}, {"h", 900.0}})
                    .isSuccess());
        QVERIFY(window("showFromIdle").isSuccess());
        // 1600 x 900 on a 1024 x 600 work area: both exceed, the width rules (f = 0.64), the
        // result 1024 x 576 keeps the aspect ratio and is centred.
        QCOMPARE(win().rect, (Rect{1920, 12, 2944, 588}));
        QVERIFY(logText().contains("[KS] clamp window: 1600x900 -> 1024x576 at (1920,12)"));
    }
    void showFromIdleWithoutWindow() {
        // With no window, the call still succeeds but changes no state and arms no retry.
        _handle = 0;
        QVERIFY(window("showFromIdle").isSuccess());
        QVERIFY(!_state->cardExpanded);
        QVERIFY(_focusRetryArmed.empty());
    }

    void showCapsuleWindow_data() {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("expected");
        // Each row merges into these defaults, so rows list only what differs.
        const QVariantMap base{{"type", ""},       {"title", ""},     {"artist", ""},
                               {"text", ""},       {"success", true}, {"progress", 0.0},
                               {"playing", false}, {"duration", 0}};
        // Copies base and overwrites the given keys.
        auto with = [&](QVariantMap changes) {
            QVariantMap m = base;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m[it.key()] = it.value();
            return m;
        };
        QTest::newRow("music")
            << with({{"type", "music"},
                     {"title", "Song"},
                     {"artist", "A"},
                     {"progress", 0.5},
                     {"playing", true}})
            << "{\"cmd\":\"render\",\"type\":\"music\",\"title\":\"Song\",\"artist\":\"A\","
               "\"progress\":0.500000,\"playing\":true,\"buttons\":[{\"id\":\"prev\"},{\"id\":"
               "\"play_pause\"},{\"id\":\"next\"}]}";
        QTest::newRow("status without duration → 5")
            << with({{"type", "status"}, {"text", "完成"}})
            << "{\"cmd\":\"render\",\"type\":\"status\",\"text\":\"完成\",\"success\":true,"
               "\"duration\":5}";
        QTest::newRow("notify duration 0 → 5")
            << with({{"type", "notify"}, {"text", "hi"}, {"success", false}})
            << "{\"cmd\":\"render\",\"type\":\"notify\",\"text\":\"hi\",\"success\":false,"
               "\"duration\":5}";
        QTest::newRow("notify duration 3")
            << with({{"type", "notify"}, {"text", "hi"}, {"duration", 3}})
            << "{\"cmd\":\"render\",\"type\":\"notify\",\"text\":\"hi\",\"success\":true,"
               "\"duration\":3}";
        QTest::newRow("voice")
            << with({{"type", "voice"}, {"text", "line1\nline2\t\"q\"\\"}})
            << "{\"cmd\":\"render\",\"type\":\"voice\",\"text\":\"line1\\nline2\\t\\\"q\\\"\\\\\"}";
        QTest::newRow("progress")
            << with({{"type", "progress"}, {"text", "x"}, {"progress", 1.0 / 3}})
            << "{\"cmd\":\"render\",\"type\":\"progress\",\"text\":\"x\",\"progress\":0.333333}";
        QTest::newRow("other type, duration 0 left out")
            << with({{"type", "loading"}, {"text", "t"}})
            << "{\"cmd\":\"render\",\"type\":\"loading\",\"text\":\"t\",\"success\":true,"
               "\"progress\":0.000000}";
        QTest::newRow("empty type, duration 2 kept")
            << with({{"duration", 2}, {"success", false}})
            << "{\"cmd\":\"render\",\"type\":\"\",\"text\":\"\",\"success\":false,\"progress\":0."
               "000000,\"duration\":2}";
        QTest::newRow("nothing at all") << QVariantMap()
                                        << "{\"cmd\":\"render\",\"type\":\"\",\"text\":\"\","
                                           "\"success\":false,\"progress\":0.000000}";
        QTest::newRow("wrong kinds: success 1, text 5, duration 2.9 truncated")
            << QVariantMap{{"type", "status"}, {"success", 1}, {"text", 5}, {"duration", 2.9}}
            << "{\"cmd\":\"render\",\"type\":\"status\",\"text\":\"\",\"success\":false,"
               "\"duration\":2}";
        QTest::newRow("control character escaped")
            << with({{"type", "voice"}, {"text", QString("a") + QChar(1)}})
            << "{\"cmd\":\"render\",\"type\":\"voice\",\"text\":\"a\\u0001\"}";
    }
    void showCapsuleWindow() {
        QFETCH(QVariantMap, args);
        QFETCH(QString, expected);
        QVERIFY(window("showCapsuleWindow", args).isSuccess());
        const std::string sent = onlyCapsuleCommand();
        QCOMPARE(QString::fromStdString(sent), expected);
        QJsonParseError err{};
        // Besides matching the exact text, the command must parse as a JSON object.
        QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(sent), &err).isObject());
        QCOMPARE(err.error, QJsonParseError::NoError);
        QVERIFY(logText().contains("[KS] showCapsuleWindow called, type="));
    }
    void musicTitleWithQuoteArrivesEscapedAndParses() {
        QVERIFY(
            window("showCapsuleWindow",
                   QVariantMap{{"type", "music"}, {"title", "Say \"Hi\" \\ 你好"}, {"artist", "B"}})
                .isSuccess());
        const std::string sent = onlyCapsuleCommand();
        // The raw text carries an escaped quote and backslash, while the non-ASCII characters go
        // through unescaped.
        QVERIFY(sent.find("\"title\":\"Say \\\"Hi\\\" \\\\ 你好\"") != std::string::npos);
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(sent)).object();
        QCOMPARE(o["title"].toString(), QString("Say \"Hi\" \\ 你好"));
        QCOMPARE(o["buttons"].toArray().size(), 3);
    }
    void progressIgnoresTheProcessLocale() {
        // Progress must be formatted with a dot even when the C numeric locale uses a comma.
        setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a comma locale when installed; harmless if not
        QVERIFY(window("showCapsuleWindow", QVariantMap{{"type", "progress"}, {"progress", 0.25}})
                    .isSuccess());
        // The locale is restored before any assertion can return early and leave it changed.
        setlocale(LC_NUMERIC, "C");
        QVERIFY(onlyCapsuleCommand().find("\"progress\":0.250000") != std::string::npos);
    }

    void hideCapsuleWindowSendsIdle() {
        QVERIFY(window("hideCapsuleWindow").isSuccess());
        // Hiding sends a render with type idle and nothing else.
        QCOMPARE(onlyCapsuleCommand(), std::string("{\"cmd\":\"render\",\"type\":\"idle\"}"));
    }

    void sendCapsuleCommand_data() {
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<int>("count");
        QTest::newRow("text goes unchanged")
            << QVariant(QVariantMap{{"json", "{\"cmd\":\"shape\", \"v\" : 1}"}}) << 1;
        QTest::newRow("invalid JSON text is still sent")
            << QVariant(QVariantMap{{"json", "{not json"}}) << 1;
        // Anything but a string under json queues nothing, yet the call still succeeds.
        QTest::newRow("json not a text: nothing") << QVariant(QVariantMap{{"json", 5}}) << 0;
        QTest::newRow("no json: nothing") << QVariant() << 0;
    }
    void sendCapsuleCommand() {
        QFETCH(QVariant, args);
        QFETCH(int, count);
        QVERIFY(window("sendCapsuleCommand", args).isSuccess());
        const std::vector<std::string> sent = _capsule->takeAll();
        QCOMPARE(int(sent.size()), count);
        if (count)
            QCOMPARE(QString::fromStdString(sent.front()), args.toMap()["json"].toString());
    }

    void hitRegionSet_data() {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<Rect>("expected");
        QTest::newRow("doubles") << QVariantMap{{"x", 10.0}, {"y", 20.0}, {"w", 100.0}, {"h", 50.0}}
                                 << Rect{10, 20, 110, 70};
        // Values are rounded and ints are accepted: x 10.4 and y 19.6 give 10 and 20, and unknown
        // keys such as z are ignored.
        QTest::newRow("rounded, ints, extra keys ignored")
            << QVariantMap{{"x", 10.4}, {"y", 19.6}, {"w", 99}, {"h", 50.5}, {"z", 3}}
            << Rect{10, 20, 109, 70};
    }
    void hitRegionSet() {
        QFETCH(QVariantMap, args);
        QFETCH(Rect, expected);
        QVERIFY(hit(args).isSuccess());
        QCOMPARE(_state->hitRect(), expected);
        // The edges count as inside, so the input region reaches one pixel further.
        QCOMPARE(win().inputRegion,
                 std::optional<Rect>(
                     Rect{expected.left, expected.top, expected.right + 1, expected.bottom + 1}));
        QVERIFY(!logText().contains("CAP setHitRegion")); // main role: no log
    }
    void hitRegionTooSmallKeepsThePreviousRectangle_data() {
        QTest::addColumn<QVariantMap>("args");
        // A width of 1 or a height of 0 is too small, so the stored rectangle stays (5, 5)-(25,
        // 25).
        QTest::newRow("w = 1") << QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 1.0}, {"h", 50.0}};
        QTest::newRow("h = 0") << QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 50.0}, {"h", 0.0}};
        QTest::newRow("nothing") << QVariantMap{};
    }
    void hitRegionTooSmallKeepsThePreviousRectangle() {
        QFETCH(QVariantMap, args);
        // A valid 20 x 20 rectangle is set first, so the test can check that the bad call neither
        // replaces it nor reapplies the input region.
        QVERIFY(hit(QVariantMap{{"x", 5.0}, {"y", 5.0}, {"w", 20.0}, {"h", 20.0}}).isSuccess());
        const int applied = win().inputRegionApplied;
        QVERIFY(hit(args).isSuccess());
        QCOMPARE(_state->hitRect(), (Rect{5, 5, 25, 25}));
        QCOMPARE(win().inputRegionApplied, applied);
    }
    void hitRegionLogsInTheCapsuleRole() {
        _capsuleRole = true;
        // The channel is rebuilt because it reads the role only when it is constructed.
        build();
        QVERIFY(hit(QVariantMap{{"x", 1.0}, {"y", 2.0}, {"w", 30.0}, {"h", 40.0}}).isSuccess());
        // The capsule role logs the rectangle as (left,top)-(right,bottom): 1 + 30 = 31 and 2 + 40
        // = 42.
        QVERIFY(logText().contains("[KS] CAP setHitRegion: (1,2)-(31,42)"));
    }
    // Before any set call, the hit rectangle is empty.
    void hitRegionStartsEmpty() { QVERIFY(_state->hitRect().isEmpty()); }
};

// No GUI application is needed, since only the channel hub and the fake platform are used.
QTEST_GUILESS_MAIN(TstWindowChannel)
#include "tst_window_channel.moc"
