// The card's focus-loss rules, placements and forced foreground, driven step by step with a
// manual clock against the fake desktop.
#include "host/debug_log.h"
#include "host/window/focus_state.h"
#include "platform/fake/fake_window_system.h"
#include "host/window/window_state.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace ks;
using platform::Monitor;
using platform::Rect;
using platform::WindowHandle;
using platform::fake::FakeDesktop;
using platform::fake::FakeNativeWindowOps;
using platform::fake::FakeScreens;

namespace {

// Handle 10 is the card's own window. The "forceForeground(10)" call strings in the fake's call
// log refer to it.
constexpr WindowHandle kSelf = 10;
constexpr WindowHandle kChild = 11;   // a drop-down of the card's view
constexpr WindowHandle kSibling = 12; // another top-level window of this process
constexpr WindowHandle kCapsule = 20;
constexpr WindowHandle kOther = 30;
// Windows that share kSelfPid count as this process's own, and windows with kCapsulePid count as
// the capsule's. kOther has a third pid.
constexpr std::int64_t kSelfPid = 100;
constexpr std::int64_t kCapsulePid = 200;

// The fake foreground with a window tree, so child windows have a root that is not themselves.
class TreeForeground final : public platform::ForegroundInfo {
public:
    // Foreground, pid, title and rect are read from the fake desktop, while root() follows the
    // local parent map instead.
    explicit TreeForeground(FakeDesktop* d) : _d(d) {}
    std::map<WindowHandle, WindowHandle> parent;
    WindowHandle foreground() const override { return _d->foreground; }
    WindowHandle root(WindowHandle w) const override {
        // Walks up through the parents until a window has no entry. kChild resolves to kSelf, and
        // a window without an entry is its own root. The map must hold no cycle, or this loop
        // never ends.
        while (parent.count(w))
            w = parent.at(w);
        return w;
    }
    std::int64_t processId(WindowHandle w) const override {
        // An unknown handle gives pid 0, an empty title and no rect.
        const auto* fw = _d->find(w);
        return fw ? fw->pid : 0;
    }
    std::string title(WindowHandle w) const override {
        const auto* fw = _d->find(w);
        return fw ? fw->title : std::string();
    }
    std::optional<Rect> rect(WindowHandle w) const override {
        const auto* fw = _d->find(w);
        return fw ? std::optional<Rect>(fw->rect) : std::nullopt;
    }

private:
    FakeDesktop* _d;
};

} // namespace

class TstFocusState : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // The fakes all share _desk, so changing its foreground, cursor or windows is what the code
    // under test sees.
    std::unique_ptr<FakeDesktop> _desk;
    std::unique_ptr<FakeNativeWindowOps> _ops;
    std::unique_ptr<FakeScreens> _screens;
    std::unique_ptr<TreeForeground> _fg;
    std::unique_ptr<WindowState> _state;
    std::unique_ptr<FocusState> _focus;
    // _now is the manual clock that the deps' now() returns. It only moves through pollUntil or by
    // direct assignment.
    std::uint64_t _now = 0;
    // _channelReady is the result dispatchCollapse returns. _attempts counts every dispatch call,
    // and _sent counts only those made while the channel was ready.
    bool _channelReady = true;
    int _attempts = 0;
    int _sent = 0;
    // Records the delays passed to armFocusRetry instead of running a timer.
    std::vector<int> _armed;

    // Closes the log before reading it, and the next logged line opens the file again. Returns an
    // empty string when there is no file.
    std::string log() {
        DebugLog::close();
        QFile f(QString::fromStdString(DebugLog::filePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    bool logged(const char* text) { return log().find(text) != std::string::npos; }

    // Poll cycles every 200 ms up to and including `until`.
    void pollUntil(std::uint64_t until) {
        // Only whole 200 ms steps are taken. From 100000 with until = 101000 this makes five
        // polls, at 100200 through 101000, and with until = _now + 300 it makes one.
        while (_now + 200 <= until) {
            _now += 200;
            _focus->pollOnce();
        }
    }

    // Shown by a hotkey at `_now` and focused; blur_hide as given.
    void showCard(bool blurHide = true) {
        // The single poll after placing lets the poll record that the card has focus, which
        // graceThenCollapseAtNextPoll checks through pollHadFocus.
        _state->blurHide = blurHide;
        _focus->placeCard(FocusState::Placement::Hotkey);
        _focus->pollOnce();
    }

private slots:
    void initTestCase() {
        QVERIFY(_tmp.isValid());
        // TMPDIR applies to the whole test binary, so every log line lands in this temporary
        // directory.
        qputenv("TMPDIR", _tmp.path().toLocal8Bit());
        DebugLog::close();
    }

    void init() {
        DebugLog::close(); // lines of the last test must not go to the file removed here
        // Removing the file at the start of each test means logged() only sees this test's lines.
        QFile::remove(QString::fromStdString(DebugLog::filePath()));
        _desk = std::make_unique<FakeDesktop>();
        // The second monitor begins at x 1920, is 640x480 and has a 440-high work area. The
        // placement tests put the cursor at x 2000 to land on it.
        _desk->monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
                           Monitor{{1920, 0, 2560, 480}, {1920, 0, 2560, 440}, 1.0, false}};
        _desk->cursor = platform::Point{100, 100};
        _desk->windows[kSelf].rect = Rect{10, 10, 1290, 730};
        _desk->windows[kSelf].pid = kSelfPid;
        _desk->windows[kSelf].title = "kestrova_desk";
        _desk->windows[kChild].pid = kSelfPid;
        _desk->windows[kSibling].pid = kSelfPid;
        _desk->windows[kCapsule].pid = kCapsulePid;
        _desk->windows[kOther].pid = 300;
        _desk->windows[kOther].title = "Editor";
        _ops = std::make_unique<FakeNativeWindowOps>(_desk.get());
        _screens = std::make_unique<FakeScreens>(_desk.get());
        _fg = std::make_unique<TreeForeground>(_desk.get());
        // kChild has kSelf as its root. kSibling has no parent entry, so it stays its own root
        // even though its pid is this process's.
        _fg->parent[kChild] = kSelf;
        _state = std::make_unique<WindowState>();
        // Starting at 100000 keeps values such as _now - 1 well above zero and leaves a guard of 0
        // in the past.
        _now = 100000;
        _channelReady = true;
        _attempts = _sent = 0;
        _armed.clear();
        FocusState::Deps d;
        d.state = _state.get();
        d.ops = _ops.get();
        d.screens = _screens.get();
        d.foreground = _fg.get();
        d.window = [] {
            return kSelf;
        };
        d.capsulePid = [] {
            return kCapsulePid;
        };
        // Counts every attempt, counts a send only when the channel is ready, and returns that
        // readiness as the dispatch result.
        d.dispatchCollapse = [this] {
            ++_attempts;
            if (_channelReady)
                ++_sent;
            return _channelReady;
        };
        d.armFocusRetry = [this](int ms) {
            _armed.push_back(ms);
        };
        d.now = [this] {
            return _now;
        };
        _focus = std::make_unique<FocusState>(std::move(d));
    }

    void deactivation_data() {
        // The inputs set up the window state and name the window gaining focus. The outputs are
        // the dispatch attempts, collapseDispatched afterwards, whether the guard moved to _now +
        // 3000, and a line that must be in the log.
        QTest::addColumn<bool>("everActivated");
        QTest::addColumn<bool>("inGrace");
        QTest::addColumn<quint64>("gained");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("blurHide");
        QTest::addColumn<bool>("alreadyDispatched");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("dispatchedAfter");
        QTest::addColumn<bool>("guardExtended");
        QTest::addColumn<QString>("line");

        QTest::newRow("never activated")
            << false << false << quint64(kOther) << true << true << false << true << 0 << false
            << false << "LOST focus (never activated, skip collapse)";
        QTest::newRow("in grace") << true << true << quint64(kOther) << true << true << false
                                  << true << 0 << false << false << "LOST focus (in grace)";
        // A gained handle of 0 is skipped before any check on the window's owner.
        QTest::newRow("no window named")
            << true << false << quint64(0) << true << true << false << true << 0 << false << false
            << "LOST focus but lparam NULL, skip collapse";
        // A child of the card and another window of this process both give the plain loss line and
        // no attempt.
        QTest::newRow("child of the card")
            << true << false << quint64(kChild) << true << true << false << true << 0 << false
            << false << "LOST focus (no grace)";
        QTest::newRow("own other window")
            << true << false << quint64(kSibling) << true << true << false << true << 0 << false
            << false << "LOST focus (no grace)";
        // The capsule taking focus extends the guard and makes no attempt. It also clears an
        // already-set collapseDispatched, since dispatchedAfter is false even though
        // alreadyDispatched is true.
        QTest::newRow("capsule") << true << false << quint64(kCapsule) << true << true << true
                                 << true << 0 << false << true
                                 << "capsule process gained focus, extending blur_guard";
        // With a collapse already sent, no new attempt is made and the flag stays set.
        QTest::newRow("already sent") << true << false << quint64(kOther) << true << true << true
                                      << true << 0 << true << false << "LOST focus (no grace)";
        QTest::newRow("collapse") << true << false << quint64(kOther) << true << true << false
                                  << true << 1 << true << false
                                  << "SubclassProc: dispatching esc_collapse";
        QTest::newRow("blur_hide clear")
            << true << false << quint64(kOther) << true << false << false << true << 0 << false
            << false << "skip collapse: card=1 blur_hide=0 voice=0";
        QTest::newRow("card collapsed")
            << true << false << quint64(kOther) << false << true << false << true << 0 << false
            << false << "skip collapse: card=0 blur_hide=1 voice=0";
        // The one failed attempt leaves collapseDispatched clear, so the poll tries again later.
        QTest::newRow("channel not ready")
            << true << false << quint64(kOther) << true << true << false << false << 1 << false
            << false << "esc_collapse dispatch FAILED (channel not ready), will retry in poll";
    }

    void deactivation() {
        QFETCH(bool, everActivated);
        QFETCH(bool, inGrace);
        QFETCH(quint64, gained);
        QFETCH(bool, expanded);
        QFETCH(bool, blurHide);
        QFETCH(bool, alreadyDispatched);
        QFETCH(bool, ready);
        QFETCH(int, attempts);
        QFETCH(bool, dispatchedAfter);
        QFETCH(bool, guardExtended);
        QFETCH(QString, line);
        _state->everActivated = everActivated;
        // In grace the guard lies 500 ms ahead. Otherwise it ended 1 ms ago.
        _state->blurGuard = inGrace ? _now + 500 : _now - 1;
        _state->cardExpanded = expanded;
        _state->blurHide = blurHide;
        _state->collapseDispatched = alreadyDispatched;
        _channelReady = ready;

        _focus->onDeactivated(gained, FocusState::Layer::Interceptor);

        QCOMPARE(_attempts, attempts);
        QCOMPARE(bool(_state->collapseDispatched), dispatchedAfter);
        if (guardExtended)
            QCOMPARE(quint64(_state->blurGuard), quint64(_now + 3000));
        // lastCollapseAt is stamped with the current time only when a send went through.
        if (attempts && ready)
            QCOMPARE(quint64(_state->lastCollapseAt), quint64(_now));
        QVERIFY2(logged(line.toUtf8().constData()), log().c_str());
        QCOMPARE(bool(_state->cardExpanded), expanded); // the host never collapses by itself
    }

    // The Handler layer logs its own text. Once it has sent, the Interceptor layer's report of the
    // same loss sends nothing more, and onActivated clears the flag for the next activation.
    void handlerLayerUsesItsOwnTexts() {
        _state->everActivated = true;
        _state->cardExpanded = true;
        _state->blurHide = true;
        _focus->onDeactivated(kOther, FocusState::Layer::Handler);
        QVERIFY(logged("[KS] WM_ACTIVATE MessageHandler: dispatching esc_collapse guard="));
        // The second layer sees the same loss: one collapse per activation.
        _focus->onDeactivated(kOther, FocusState::Layer::Interceptor);
        QCOMPARE(_sent, 1);
        _focus->onActivated();
        QVERIFY(!_state->collapseDispatched);
        QVERIFY(logged("[KS] WM_ACTIVATE: GAINED focus"));
    }

    void applicationVariant_data() {
        QTest::addColumn<bool>("everActivated");
        QTest::addColumn<bool>("inGrace");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("line");
        QTest::newRow("never activated")
            << false << false << true << 0 << "inactive (never activated, skip collapse)";
        QTest::newRow("in grace") << true << true << true << 0 << "inactive (in grace)";
        QTest::newRow("collapse") << true << false << true << 1
                                  << "WM_ACTIVATEAPP: dispatching esc_collapse";
        QTest::newRow("not ready")
            << true << false << false << 0 << "esc_collapse dispatch FAILED, will retry in poll";
    }

    void applicationVariant() {
        QFETCH(bool, everActivated);
        QFETCH(bool, inGrace);
        QFETCH(bool, ready);
        QFETCH(int, sent);
        QFETCH(QString, line);
        _state->everActivated = everActivated;
        // Out of grace the guard is 0. In grace it ends 1 ms from now.
        _state->blurGuard = inGrace ? _now + 1 : 0;
        _state->cardExpanded = true;
        _state->blurHide = true;
        _channelReady = ready;
        // The application going inactive goes through the same skip, grace and dispatch checks.
        // When the channel is not ready, nothing is sent and the flag stays clear.
        _focus->onApplicationActive(false);
        QCOMPARE(_sent, sent);
        QCOMPARE(bool(_state->collapseDispatched), sent > 0);
        QVERIFY2(logged(line.toUtf8().constData()), log().c_str());
        _focus->onApplicationActive(true);
        QVERIFY(!_state->collapseDispatched);
    }

    // Shown by the hotkey, the user clicks elsewhere after 1 s: nothing during the 1500 ms
    // grace; the poll sees the loss as stale afterwards and collapses at its next cycle.
    void graceThenCollapseAtNextPoll() {
        // Timeline: the hotkey at "shown" sets the guard to shown + 1500. The loss at +1000 and
        // the polls up to +1400 do nothing. The poll at +1600, the first one after the guard,
        // treats the earlier loss as a dispatch to retry. Later polls send nothing more.
        const std::uint64_t shown = _now;
        showCard();
        QCOMPARE(quint64(_state->blurGuard), quint64(shown + 1500));
        QVERIFY(_state->pollHadFocus);
        pollUntil(shown + 1000);
        _desk->foreground = kOther;
        _focus->onDeactivated(kOther, FocusState::Layer::Interceptor);
        QCOMPARE(_attempts, 0);
        pollUntil(shown + 1400);
        QCOMPARE(_attempts, 0);
        QVERIFY(logged("[KS] BLUR_POLL: lost focus (in grace)"));
        pollUntil(shown + 1600);
        QCOMPARE(_sent, 1);
        QVERIFY(logged("[KS] BLUR_POLL: retrying esc_collapse (dispatch lost earlier)"));
        pollUntil(shown + 5000);
        QCOMPARE(_sent, 1); // once per activation
    }

    void freshLossAfterGraceCollapsesAtOnce() {
        // After the grace, the poll is the first to see the loss, so it logs the plain dispatch
        // text rather than the retry text.
        showCard();
        pollUntil(_now + 2000);
        _desk->foreground = kOther;
        pollUntil(_now + 200);
        QCOMPARE(_sent, 1);
        QVERIFY(logged("[KS] BLUR_POLL: dispatching esc_collapse guard="));
    }

    void blurHideClearOnlyLogs() {
        // With blurHide clear, the activation path and the poll both only log why they skip.
        showCard(false);
        pollUntil(_now + 2000);
        _desk->foreground = kOther;
        _focus->onDeactivated(kOther, FocusState::Layer::Interceptor);
        pollUntil(_now + 3000);
        QCOMPARE(_attempts, 0);
        QVERIFY(logged("[KS] WM_ACTIVATE: skip collapse: card=1 blur_hide=0 voice=0"));
        QVERIFY(logged("[KS] BLUR_POLL: skip collapse: card=1 blur_hide=0"));
    }

    void childFocusNeverCollapses() {
        // The child's root is kSelf, so the poll still counts the card as having focus.
        showCard();
        pollUntil(_now + 2000);
        _desk->foreground = kChild;
        _focus->onDeactivated(kChild, FocusState::Layer::Interceptor);
        pollUntil(_now + 3000);
        QCOMPARE(_attempts, 0);
        QVERIFY(_state->pollHadFocus);
    }

    // A collapse the channel could not take is retried by the poll, at most every 500 ms.
    void lostCollapseIsRetried() {
        showCard();
        pollUntil(_now + 2000);
        _channelReady = false;
        _desk->foreground = kOther;
        // The first attempt comes from onDeactivated itself. The polls that follow add attempts at
        // least 500 ms apart, and where those fall on the 200 ms grid decides whether the total
        // reaches 4 or 5.
        _focus->onDeactivated(kOther, FocusState::Layer::Interceptor);
        QCOMPARE(_attempts, 1);
        const std::uint64_t lost = _now;
        pollUntil(lost + 2000); // first cycle is still a fresh loss for the poll
        QVERIFY(_attempts >= 4 && _attempts <= 5);
        const int before = _attempts;
        _channelReady = true;
        // Within three cycles exactly one more attempt goes out and succeeds. From then on
        // collapseDispatched stops further sends.
        pollUntil(_now + 600);
        QCOMPARE(_attempts, before + 1);
        QCOMPARE(_sent, 1);
        pollUntil(_now + 2000);
        QCOMPARE(_sent, 1);
    }

    void capsuleFocusWhileExpandedGrabsBackRateLimited() {
        // No collapse is attempted, while the guard is pushed to _now + 3000 on each cycle. At
        // +3200 exactly 3000 ms have passed since the first grab, which still counts as within, so
        // the second grab waits until +3400.
        showCard();
        pollUntil(_now + 2000);
        _desk->foregroundLevel = 0; // the grab-back does not succeed: the capsule stays in front
        _desk->foreground = kCapsule;
        _desk->calls.clear();
        const std::uint64_t start = _now;
        pollUntil(start + 6000);
        const auto grabs = std::count(_desk->calls.begin(), _desk->calls.end(),
                                      std::string("forceForeground(10)"));
        QCOMPARE(grabs, 2); // at +200 and at +3400: never twice within 3000 ms
        QCOMPARE(quint64(_state->blurGuard), quint64(_now + 3000));
        QCOMPARE(_attempts, 0);
        QVERIFY(logged("[KS] BLUR_POLL: capsule fg while expanded, grab back (rate-limited)"));
        QVERIFY(logged("[KS] ForceForeground: ALL FAILED"));
    }

    void capsuleFocusWhileCollapsedExtendsGuard() {
        // cardExpanded stays at its default here, so the capsule holding focus only extends the
        // guard and never triggers a grab back.
        _state->everActivated = true;
        _state->pollHadFocus = true;
        _state->blurHide = true;
        _desk->foreground = kCapsule;
        pollUntil(_now + 1000);
        QCOMPARE(quint64(_state->blurGuard), quint64(_now + 3000));
        QVERIFY(std::find(_desk->calls.begin(), _desk->calls.end(), "forceForeground(10)") ==
                _desk->calls.end());
        QVERIFY(logged("[KS] BLUR_POLL: capsule has focus, extending blur_guard"));
    }

    // The cursor picks the second monitor. Placing the card expands it, marks it activated, clears
    // comboActive and collapseDispatched, stamps shownAt, sets a 1500 ms guard, forces the
    // foreground twice and arms one retry at 500 ms.
    void hotkeyPlacement() {
        _desk->cursor = platform::Point{2000, 100}; // on the second monitor
        _state->comboActive = true;
        _state->collapseDispatched = true;
        _desk->windows[kSelf].rect = Rect{0, 0, 200, 100};
        _state->sizeSet = true; // an explicit size that fits: kept
        _focus->placeCard(FocusState::Placement::Hotkey);
        // Worked numbers: left = 1920 + 440 / 2 = 2140, top = 340 / 4 = 85, right = 2140 + 200 =
        // 2340, bottom = 185.
        const Rect r = _desk->windows[kSelf].rect;
        // 200x100 is lower than 200 px: a quarter of the free height down.
        QCOMPARE(r, (Rect{1920 + (640 - 200) / 2, (440 - 100) / 4, 1920 + 220 + 200, 85 + 100}));
        QVERIFY(_state->cardExpanded);
        QVERIFY(_state->everActivated);
        QVERIFY(!_state->comboActive);
        QVERIFY(!_state->collapseDispatched);
        QCOMPARE(quint64(_state->shownAt), quint64(_now));
        QCOMPARE(quint64(_state->blurGuard), quint64(_now + 1500));
        QCOMPARE(std::count(_desk->calls.begin(), _desk->calls.end(),
                            std::string("forceForeground(10)")),
                 2);
        QCOMPARE(_armed, std::vector<int>{500});
        QCOMPARE(_desk->foreground, kSelf);
        QVERIFY(logged("[KS] WM_HOTKEY expand: dpi=96 scale=1.00 pw=200 ph=100"));
        QVERIFY(logged("[KS] WM_HOTKEY after SetWindowPos+Clamp: rect="));
    }

    void activatePlacementShrinksOnSmallMonitor() {
        _desk->cursor = platform::Point{2000, 100};
        // No explicit size is set here, so the card starts at 720x530 and has to shrink to fit.
        _focus->placeCard(FocusState::Placement::Activate);
        const Rect r = _desk->windows[kSelf].rect;
        // 720x530 does not fit 640x440: shrunk by 440/530 both ways, centred.
        QVERIFY(r.width() <= 640 && r.height() <= 440);
        // The height is limited to the 440-pixel work area. The width becomes int(720 * 0.8302) =
        // 597, and the left edge is 1920 + 43 / 2 = 1941.
        QCOMPARE(r.height(), 440);
        QCOMPARE(r.width(), int(720 * (440.0 / 530.0)));
        QCOMPARE(r.left, 1920 + (640 - r.width()) / 2);
        QCOMPARE(r.top, 0);
        // Unlike the hotkey placement, an Activate placement arms no retry and forces the
        // foreground only once.
        QVERIFY(_armed.empty());
        QCOMPARE(std::count(_desk->calls.begin(), _desk->calls.end(),
                            std::string("forceForeground(10)")),
                 1);
        QVERIFY(logged("[KS] kActivateMsg received"));
        QVERIFY(logged("[KS] ENUM mon: (1920,0,2560,480) work=(1920,0,2560,440) primary=0"));
        QVERIFY(logged("[KS] clamp window: 720x530 -> "));
    }

    void activateWithoutWindow() {
        // Only state, ops and screens are given, and there is no window callback, so the placement
        // logs a null handle and leaves the card collapsed.
        FocusState::Deps d;
        d.state = _state.get();
        d.ops = _ops.get();
        d.screens = _screens.get();
        FocusState none(std::move(d));
        none.placeCard(FocusState::Placement::Activate);
        QVERIFY(!_state->cardExpanded);
        QVERIFY(logged("[KS] kActivateMsg: hwnd is NULL!"));
    }

    void forceForegroundLevels_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("focused");
        QTest::newRow("1") << 1 << "level 1 OK" << 1;
        QTest::newRow("2") << 2 << "level 2 OK" << 1;
        QTest::newRow("3") << 3 << "level 3 OK (alt-hack)" << 1;
        QTest::newRow("none") << 0 << "ALL FAILED, fg=" << 0;
    }

    void forceForegroundLevels() {
        QFETCH(int, level);
        QFETCH(QString, last);
        QFETCH(int, focused);
        // The fake succeeds at the level given here, and 0 makes every level fail. forceForeground
        // returns the level that worked, or 0, and focuses the window once on success.
        _desk->foregroundLevel = level;
        QCOMPARE(_focus->forceForeground(kSelf), level);
        QCOMPARE(_desk->windows[kSelf].focusCount, focused);
        QVERIFY2(logged(("[KS] ForceForeground: " + last).toUtf8().constData()), log().c_str());
        // A handle of 0 returns 0.
        QCOMPARE(_focus->forceForeground(0), 0);
    }

    void pollThreadRunsAndStops() {
        _desk->foreground = kSelf;
        // The poll runs pollOnce on its own thread. Since kSelf is in front, pollHadFocus is
        // eventually set, and stop() leaves it not running with both of its lines logged.
        FocusPoll poll(_focus.get(), 10);
        poll.start();
        QTRY_VERIFY(_state->pollHadFocus);
        poll.stop();
        QVERIFY(!poll.running());
        QVERIFY(logged("[KS] BlurPollThread: started"));
        QVERIFY(logged("[KS] BlurPollThread: stopped"));
    }
};

// Unlike the other two test programs, this one uses QTEST_MAIN, which creates a full application
// object rather than a GUI-less one.
QTEST_MAIN(TstFocusState)
#include "tst_focus_state.moc"
