// The capsule controller and CapsuleAPI against scripted host ends of kestrova/window,
// kestrova/hotkey and kestrova/smtc on a real channel hub, with time moved by hand.
#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_controller.h"
#include "app/capsule/main/smtc_service.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "channel/method_channel.h"
#include "support/manual_timer_source.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

// Filled by captureWarnings and cleared in init; only hostFailuresAreLoggedAndTheStateStays reads
// it.
QStringList g_warnings;

// Installed once for the whole run; messages of other types are dropped rather than printed.
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg)
        g_warnings << msg;
}

// Goes through toBool, so a missing value reads as false.
QString flag(const QVariant& v) {
    return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
}

// One line per host call, with the arguments that matter for the case.
QString describe(const QString& channel, const MethodCall& call) {
    const QVariantMap a = call.arguments.toMap();
    const QString& m = call.method;
    // Calls on the media channel reduce to the method name; their arguments are ignored.
    if (channel == QLatin1String("kestrova/smtc"))
        return QStringLiteral("smtc:") + m;
    // The seq shows in the line, so tests can check that it grows by one per mode change: init
    // sends 1, and the next two changes send 2 and 3.
    if (m == QLatin1String("set_card_expanded"))
        return QStringLiteral("set_card_expanded(%1,%2)")
            .arg(flag(a.value("expanded")))
            .arg(a.value("seq").toULongLong());
    if (m == QLatin1String("sendCapsuleCommand"))
        return QStringLiteral("command(%1)").arg(a.value("json").toString());
    if (m == QLatin1String("setBlurHide"))
        return QStringLiteral("setBlurHide(%1)").arg(flag(a.value("enabled")));
    if (m == QLatin1String("showCapsuleWindow")) {
        const QString type = a.value("type").toString();
        // A music line carries title, artist, progress as a number and the playing flag, e.g.
        // "show(music,A,B,0.1,true)".
        if (type == QLatin1String("music"))
            return QStringLiteral("show(music,%1,%2,%3,%4)")
                .arg(a.value("title").toString(), a.value("artist").toString())
                .arg(a.value("progress").toDouble())
                .arg(flag(a.value("playing")));
        // Other types show text, then the success flag, or the progress number for "progress"; a
        // positive duration is added as seconds, e.g. "show(status,t,true,5s)".
        QString line = QStringLiteral("show(%1,%2").arg(type, a.value("text").toString());
        if (type != QLatin1String("progress"))
            line += QStringLiteral(",%1").arg(flag(a.value("success")));
        else
            line += QStringLiteral(",%1").arg(a.value("progress").toDouble());
        if (a.value("duration").toInt() > 0)
            line += QStringLiteral(",%1s").arg(a.value("duration").toInt());
        return line + QLatin1Char(')');
    }
    // Any other method shows by name alone, such as setClickThrough or hideOffScreen.
    return m;
}

} // namespace

// Each case gets a fresh temporary directory, settings, hub and manual clock, plus recording host
// handlers on four channels. startIn builds the controller, and cases compare the lines made by
// describe after each take.
class TstCapsuleController : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<test::ScopedEnv> _env;
    std::unique_ptr<test::OwnSettings> _own;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<NativeWindow::Binding> _window;
    std::unique_ptr<test::ManualTimerSource> _clock;
    std::unique_ptr<SmtcService> _smtc;
    std::unique_ptr<CapsuleData> _data;
    std::unique_ptr<CapsuleController> _controller;
    // Lines from describe, in the order the host handlers ran; take hands them out and empties the
    // list.
    QStringList _calls;
    // Canned replies by method name; a method with no entry is answered with success.
    QHash<QString, MethodResult> _answers;
    // Counts calls of the redraw callback that startIn gives the controller.
    int _redraws = 0;

    // Every call is recorded and answered at once, so the controller's reply path runs in the same
    // drain.
    void installHost(const QString& channel) {
        _hub->setHandler(channel, ChannelSide::Host, this,
                         [this, channel](const MethodCall& call, const Reply& reply) {
                             _calls << describe(channel, call);
                             reply(_answers.value(call.method, MethodResult::success()));
                         });
    }

    // Calls and replies travel through the event loop; a few turns deliver them all.
    static void drain() {
        // The number of turns is fixed; the loop does not wait for the queue to empty.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    // Delivers pending calls first, then swaps the list out, so each comparison sees only calls
    // since the last take.
    QStringList take() {
        drain();
        QStringList out;
        out.swap(_calls);
        return out;
    }

    // Invokes from the host side of the hotkey channel, so the controller's handler on the other
    // side receives it like a real host event.
    void hostCalls(const QString& method, const QVariant& arguments = {}) {
        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host)
            .invokeMethod(method, arguments);
        drain();
    }

    // The catalogue of the next controller's default texts (null: the Chinese one).
    const S* _texts = nullptr;

    // setCurrent makes the CapsuleAPI facade reach this controller. The mode is set to Mini before
    // init, and Capsule is reached by goTo. The final take throws away the start-up calls, so each
    // case starts with an empty log.
    void startIn(CapsuleMode mode) {
        _data = std::make_unique<CapsuleData>();
        _controller = std::make_unique<CapsuleController>(
            _data.get(), [this] { ++_redraws; }, _hub.get(), _smtc.get(), _clock.get(), _texts);
        CapsuleController::setCurrent(_controller.get());
        _data->mode = CapsuleMode::Mini;
        _controller->init();
        if (mode == CapsuleMode::Capsule)
            _controller->goTo(CapsuleMode::Capsule);
        take();
    }

private slots:
    // Registering the enums lets them serve as QTest data columns and be read with QFETCH.
    void initTestCase() {
        qRegisterMetaType<CapsuleMode>();
        qRegisterMetaType<PillState>();
        qInstallMessageHandler(captureWarnings);
    }

    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _env = std::make_unique<test::ScopedEnv>();
        // Points LOCALAPPDATA into this case's temporary directory, replaced on every init.
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _own = std::make_unique<test::OwnSettings>();
        _hub = std::make_unique<ChannelHub>();
        _clock = std::make_unique<test::ManualTimerSource>();
        _window = std::make_unique<NativeWindow::Binding>(_hub.get());
        _smtc = std::make_unique<SmtcService>(_hub.get());
        _texts = nullptr;
        for (const char* channel :
             {"kestrova/window", "kestrova/hitregion", "kestrova/hotkey", "kestrova/smtc"})
            installHost(channel);
        _calls.clear();
        _answers.clear();
        _redraws = 0;
        g_warnings.clear();
    }

    // The controller goes before the data and media service it was given, and the window binding
    // and media service before the hub they were built on; init replaces _clock and _dir.
    void cleanup() {
        _controller.reset();
        _data.reset();
        _smtc.reset();
        _window.reset();
        _hub.reset();
        _own.reset();
        _env.reset();
    }

    void initReportsTheModeAndStartsTheMediaService_data() {
        QTest::addColumn<bool>("blurHide");
        QTest::newRow("blur_hide default") << true;
        QTest::newRow("blur_hide off") << false;
    }
    // Built without redraw callback or texts. The expected calls show init reports the blur-hide
    // setting first, then expanded with seq 1, then starts the media listener; dispose stops it
    // again.
    void initReportsTheModeAndStartsTheMediaService() {
        QFETCH(bool, blurHide);
        if (!blurHide)
            KSSettings::setBlurHide(false);
        _data = std::make_unique<CapsuleData>();
        _controller = std::make_unique<CapsuleController>(_data.get(), nullptr, _hub.get(),
                                                          _smtc.get(), _clock.get());
        _data->mode = CapsuleMode::Mini;
        _controller->init();
        const QStringList calls = take();
        QCOMPARE(calls, (QStringList{QString("setBlurHide(%1)").arg(flag(blurHide)),
                                     "set_card_expanded(true,1)", "smtc:startSmtcListener"}));
        QVERIFY(_smtc->isStarted());
        _controller->dispose();
        QVERIFY(!_smtc->isStarted());
        QCOMPARE(take(), QStringList{"smtc:stopSmtcListener"});
    }

    // goTo to the current mode sends nothing, runs no hook and no redraw. Each real change bumps
    // the sequence and redraws once, and the launcher hook runs only on the change to Mini.
    void goToReportsEachChangeOnce() {
        startIn(CapsuleMode::Mini);
        int hookRuns = 0;
        _controller->setLauncherShown([&] { ++hookRuns; });

        _controller->goTo(CapsuleMode::Mini);
        QCOMPARE(take(), QStringList());
        QCOMPARE(hookRuns, 0);
        QCOMPARE(_redraws, 0);

        _controller->goTo(CapsuleMode::Capsule);
        // Collapsing also takes the pill window down and parks the main window off screen.
        QCOMPARE(take(), (QStringList{"set_card_expanded(false,2)", "setClickThrough",
                                      "hideCapsuleWindow", "hideOffScreen"}));
        _controller->goTo(CapsuleMode::Mini);
        QCOMPARE(take(), (QStringList{"set_card_expanded(true,3)", "setClickThrough"}));
        QCOMPARE(hookRuns, 1);
        // init used 1; the two changes used 2 and 3.
        QCOMPARE(_controller->sequence(), quint64(3));
        QCOMPARE(_redraws, 2);

        _controller->setLauncherShown(nullptr);
        _controller->goTo(CapsuleMode::Capsule);
        _controller->goTo(CapsuleMode::Mini);
        QCOMPARE(hookRuns, 1);
    }

    // In launcher mode the pill shows as a capsule window and is taken down when its time is
    // up, unless another state came first.
    void successInMiniHidesAfterFiveSeconds_data() {
        QTest::addColumn<QString>("between"); // what happens at 2 s
        QTest::addColumn<QStringList>("at5s");
        QTest::addColumn<QStringList>("at10s");
        QTest::newRow("nothing") << "" << QStringList{"hideCapsuleWindow"} << QStringList{};
        // Loading at 2 s replaces success and runs its own 5 s, so its hide falls at 7 s and shows
        // in the 10 s take.
        QTest::newRow("loading") << "loading" << QStringList{}
                                 << QStringList{"hideCapsuleWindow"}; // its own 5 s, at 7 s
        // Idle or music at 2 s end the success pill early, so nothing is hidden at 5 s.
        QTest::newRow("idle") << "idle" << QStringList{} << QStringList{};
        QTest::newRow("music") << "music" << QStringList{} << QStringList{};
    }
    void successInMiniHidesAfterFiveSeconds() {
        QFETCH(QString, between);
        QFETCH(QStringList, at5s);
        QFETCH(QStringList, at10s);
        startIn(CapsuleMode::Mini);
        CapsuleAPI::success();
        QCOMPARE(take(), QStringList{"show(status,已完成,true)"});
        QCOMPARE(_data->pillState, PillState::Success);

        _clock->advanceTo(2000);
        if (between == "loading")
            CapsuleAPI::loading("处理中");
        else if (between == "idle")
            CapsuleAPI::idle();
        else if (between == "music")
            CapsuleAPI::music("歌", "人", 0.5);
        // Throws away whatever the state set at 2 s sent.
        take();
        // 4999 and then 5000 pin the hide to exactly 5000 ms after success.
        _clock->advanceTo(4999);
        QCOMPARE(take(), QStringList());
        _clock->advanceTo(5000);
        QCOMPARE(take(), at5s);
        _clock->advanceTo(10000);
        QCOMPARE(take(), at10s);
        // Only the music state outlives the timers; every other row ends idle.
        QCOMPARE(_data->pillState, between == "music" ? PillState::Music : PillState::Idle);
        // Launcher mode stays: the window is never parked under the user's hands.
        QCOMPARE(_data->mode, CapsuleMode::Mini);
    }

    void defaultTextsComeFromTheCatalogue_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none") << false
                              << QStringList{"show(progress,执行中...,0)",
                                             "show(status,已完成,true)",
                                             "show(status,出错了,false)", "show(status,好了,true)"};
        QTest::newRow("english") << true
                                 << QStringList{"show(progress,Processing...,0)",
                                                "show(status,Completed,true)",
                                                "show(status,Error,false)",
                                                "show(status,好了,true)"};
    }
    // _texts is set before startIn, since the controller takes it when built. Calls without text
    // use the catalogue, and the explicit "好了" is shown as given in both rows.
    void defaultTextsComeFromTheCatalogue() {
        QFETCH(bool, english);
        QFETCH(QStringList, shown);
        if (english)
            _texts = &S::english();
        startIn(CapsuleMode::Mini);
        CapsuleAPI::loading();
        CapsuleAPI::success();
        CapsuleAPI::error();
        CapsuleAPI::success("好了");
        QCOMPARE(take(), shown);
        // The facade's texts are the current controller's; without one, the Chinese ones.
        QCOMPARE(CapsuleAPI::defaultText("capsuleError"),
                 english ? QString("Error") : QString("出错了"));
        // Once the controller is destroyed, the facade is expected to fall back to the Chinese
        // text.
        _controller.reset();
        QCOMPARE(CapsuleAPI::defaultText("capsuleError"), QString("出错了"));
    }

    // Music at 1 s must cancel the success hide due at 5 s: nothing comes by 60 s, and a later
    // progress update resends the whole music line with the new value.
    void setMusicCancelsThePendingSuccessTimer() {
        startIn(CapsuleMode::Mini);
        CapsuleAPI::success();
        _clock->advanceTo(1000);
        CapsuleAPI::music("晴天", "周杰伦", 0.25);
        QCOMPARE(take(),
                 (QStringList{"show(status,已完成,true)", "show(music,晴天,周杰伦,0.25,true)"}));
        _clock->advanceTo(60000);
        QCOMPARE(take(), QStringList());
        QCOMPARE(_data->pillState, PillState::Music);
        CapsuleAPI::updateProgress(0.5);
        QCOMPARE(take(), QStringList{"show(music,晴天,周杰伦,0.5,true)"});
    }

    // Capsule mode draws every state by the render table and parks the main window.
    void capsuleModeRendersByTheTable_data() {
        QTest::addColumn<PillState>("state");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("revertMs");
        // Loading and active show as progress 0 with no duration in the line, yet still revert at
        // 5000 ms; success and error carry 5s, notify 8s. Each show is followed by hideOffScreen
        // in capsule mode.
        QTest::newRow("loading") << PillState::Loading << "show(progress,t,0)" << 5000;
        QTest::newRow("active") << PillState::Active << "show(progress,t,0)" << 5000;
        QTest::newRow("success") << PillState::Success << "show(status,t,true,5s)" << 5000;
        QTest::newRow("error") << PillState::Error << "show(status,t,false,5s)" << 5000;
        QTest::newRow("notify") << PillState::Notify << "show(notify,t,true,8s)" << 8000;
    }
    void capsuleModeRendersByTheTable() {
        QFETCH(PillState, state);
        QFETCH(QString, shown);
        QFETCH(int, revertMs);
        startIn(CapsuleMode::Capsule);
        _controller->setPill(state, "t");
        QCOMPARE(take(), (QStringList{shown, "hideOffScreen"}));
        // One millisecond before revertMs and then revertMs pins the exact revert time.
        _clock->advanceTo(revertMs - 1);
        QCOMPARE(take(), QStringList());
        _clock->advanceTo(revertMs);
        QCOMPARE(take(), (QStringList{"hideCapsuleWindow", "hideOffScreen"}));
        QCOMPARE(_data->pillState, PillState::Idle);
    }

    // A music pill has no revert: 600000 ms pass with no calls, and only going idle takes the
    // window down.
    void musicInCapsuleModeHasNoTimer() {
        startIn(CapsuleMode::Capsule);
        _controller->setMusic("A", "B", 0.1);
        QCOMPARE(take(), (QStringList{"show(music,A,B,0.1,true)", "hideOffScreen"}));
        _clock->advanceTo(600000);
        QCOMPARE(take(), QStringList());
        _controller->setPill(PillState::Idle);
        QCOMPARE(take(), (QStringList{"hideCapsuleWindow", "hideOffScreen"}));
        // No music pill any more: progress reports only update the stored value.
        _controller->updateMusicProgress(0.9);
        QCOMPARE(take(), QStringList());
        QCOMPARE(_data->musicProgress, 0.9);
    }

    // The player pausing changes only the pill's playing flag (its button then shows play);
    // without a music pill nothing is sent.
    void pauseChangesOnlyThePlayingFlag() {
        startIn(CapsuleMode::Capsule);
        _controller->setMusic("A", "B", 0.1);
        take();
        _controller->setMusicPlaying(false);
        QCOMPARE(take(), QStringList{R"(command({"cmd":"update_music","playing":false}))"});
        QVERIFY(!_data->musicPlaying);
        QCOMPARE(_data->pillState, PillState::Music);
        // A fresh setMusic resends the full line, with the playing flag true again.
        _controller->setMusic("A", "B", 0.2);
        QCOMPARE(take(), (QStringList{"show(music,A,B,0.2,true)", "hideOffScreen"}));
        _controller->setPill(PillState::Idle);
        take();
        _controller->setMusicPlaying(false);
        QCOMPARE(take(), QStringList());
    }

    // With a main-window opener (the workbench), "show_main" and the tray's "打开青梭" open it
    // and leave the mode alone; the hotkey and Escape keep their launcher meaning.
    void mainOpenerTakesShowMainAndTray() {
        startIn(CapsuleMode::Capsule);
        int opened = 0;
        _controller->setMainOpener([&opened] { ++opened; });
        take();
        hostCalls("show_main");
        hostCalls("tray_show_main", 0);
        QCOMPARE(opened, 2);
        QCOMPARE(_data->mode, CapsuleMode::Capsule);
        // The opener runs with no host calls and no mode change.
        QCOMPARE(take(), QStringList());
        hostCalls("toggle_capsule");
        QCOMPARE(_data->mode, CapsuleMode::Mini);
        QCOMPARE(opened, 2);
    }

    // Without a main opener, show_main and the tray click expand to Mini like the toggle. Escape
    // and quit collapse to Capsule, and an unknown method leaves the mode alone.
    void hotkeyEvents_data() {
        QTest::addColumn<CapsuleMode>("from");
        QTest::addColumn<QString>("method");
        QTest::addColumn<CapsuleMode>("to");
        const auto mini = CapsuleMode::Mini;
        const auto capsule = CapsuleMode::Capsule;
        QTest::newRow("toggle in mini stays") << mini << "toggle_capsule" << mini;
        QTest::newRow("toggle in capsule opens") << capsule << "toggle_capsule" << mini;
        QTest::newRow("show_main") << capsule << "show_main" << mini;
        QTest::newRow("tray click in capsule") << capsule << "tray_show_main" << mini;
        QTest::newRow("esc in mini collapses") << mini << "esc_collapse" << capsule;
        QTest::newRow("esc in capsule") << capsule << "esc_collapse" << capsule;
        QTest::newRow("quit collapses") << mini << "quit" << capsule;
        QTest::newRow("unknown") << mini << "open_sesame" << mini;
    }
    void hotkeyEvents() {
        QFETCH(CapsuleMode, from);
        QFETCH(QString, method);
        QFETCH(CapsuleMode, to);
        startIn(from);
        const quint64 seq = _controller->sequence();
        // tray_show_main takes an argument of 0, as in mainOpenerTakesShowMainAndTray; the other
        // methods take none.
        hostCalls(method, method == "tray_show_main" ? QVariant(0) : QVariant());
        QCOMPARE(_data->mode, to);
        const QStringList calls = take();
        // No change means no host calls at all. A change starts with set_card_expanded carrying
        // the next seq, and the flag is true only when expanding to Mini.
        if (from == to) {
            QCOMPARE(calls, QStringList());
        } else {
            QVERIFY(!calls.isEmpty());
            QCOMPARE(calls.first(), QString("set_card_expanded(%1,%2)")
                                        .arg(flag(to == CapsuleMode::Mini))
                                        .arg(seq + 1));
        }
    }

    // Media buttons go to the media channel by id and keep Mini; dismiss and cancel collapse. An
    // unknown id, an id that isn't text, or arguments that aren't a map do nothing.
    void capsuleButtons_data() {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<CapsuleMode>("mode");
        const auto mini = CapsuleMode::Mini;
        QTest::newRow("play_pause") << QVariant(QVariantMap{{"id", "play_pause"}})
                                    << QStringList{"smtc:play_pause"} << mini;
        QTest::newRow("prev") << QVariant(QVariantMap{{"id", "prev"}}) << QStringList{"smtc:prev"}
                              << mini;
        QTest::newRow("next") << QVariant(QVariantMap{{"id", "next"}}) << QStringList{"smtc:next"}
                              << mini;
        // The pill goes down with the collapse.
        const QStringList collapse{"set_card_expanded(false,2)", "setClickThrough",
                                   "hideCapsuleWindow", "hideOffScreen"};
        QTest::newRow("dismiss") << QVariant(QVariantMap{{"id", "dismiss"}}) << collapse
                                 << CapsuleMode::Capsule;
        QTest::newRow("cancel") << QVariant(QVariantMap{{"id", "cancel"}}) << collapse
                                << CapsuleMode::Capsule;
        QTest::newRow("unknown id")
            << QVariant(QVariantMap{{"id", "eject"}}) << QStringList{} << mini;
        QTest::newRow("id not text") << QVariant(QVariantMap{{"id", 7}}) << QStringList{} << mini;
        QTest::newRow("not a map") << QVariant(QString("dismiss")) << QStringList{} << mini;
    }
    void capsuleButtons() {
        QFETCH(QVariant, arguments);
        QFETCH(QStringList, calls);
        QFETCH(CapsuleMode, mode);
        startIn(CapsuleMode::Mini);
        // A loading pill is shown first, so a collapse has a pill window to take down.
        _controller->setPill(PillState::Loading, "x");
        take();
        hostCalls("capsule.button_click", arguments);
        QCOMPARE(take(), calls);
        QCOMPARE(_data->mode, mode);
        // A collapse also returns the pill to idle.
        if (mode == CapsuleMode::Capsule)
            QCOMPARE(_data->pillState, PillState::Idle);
    }

    // A status whose time runs out under the pointer stays until the pointer leaves the
    // capsule, then goes kHeldPillMs later, unless a new state took its place.
    void aPillDueUnderThePointerWaitsForIt_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("left alone") << false;
        QTest::newRow("replaced meanwhile") << true;
    }
    void aPillDueUnderThePointerWaitsForIt() {
        QFETCH(bool, replaced);
        startIn(CapsuleMode::Mini);
        CapsuleAPI::error("请求失败：连接被拒绝");
        take();
        // With the pointer over the capsule, the error's normal timeout passes long before 30000
        // ms and nothing is sent.
        hostCalls("capsule.hover", QVariantMap{{"hovered", true}});
        _clock->advanceTo(30000);
        QCOMPARE(take(), QStringList());
        QCOMPARE(_data->pillState, PillState::Error);
        if (replaced) {
            CapsuleAPI::loading("处理中");
            take();
        }
        // Time stays at 30000 when the pointer leaves, so the held delay counts from here.
        hostCalls("capsule.hover", QVariantMap{{"hovered", false}});
        _clock->advanceTo(30000 + CapsuleController::kHeldPillMs - 1);
        QCOMPARE(take(), QStringList());
        _clock->advanceTo(30000 + CapsuleController::kHeldPillMs);
        // Once another state has replaced it, the held hide leaves that state and its window
        // alone.
        QCOMPARE(take(), replaced ? QStringList() : QStringList{"hideCapsuleWindow"});
        QCOMPARE(_data->pillState, replaced ? PillState::Loading : PillState::Idle);
    }

    void hostFailuresAreLoggedAndTheStateStays() {
        startIn(CapsuleMode::Mini);
        // The host answers showCapsuleWindow with an error; the call is still recorded and the
        // pill state kept.
        _answers.insert("showCapsuleWindow", MethodResult::error("BROKEN", "pipe gone"));
        CapsuleAPI::error("坏了");
        QCOMPARE(take(), QStringList{"show(status,坏了,false)"});
        QCOMPARE(_data->pillState, PillState::Error);
        // Exactly one matching warning; on failure the message lists every warning caught.
        QVERIFY2(g_warnings.filter("showCapsuleWindow failed").size() == 1,
                 qPrintable(g_warnings.join('\n')));
    }

    // After dispose the facade has no current controller, so every call is a no-op and the state
    // stays idle from startIn.
    void withoutControllerTheFacadeDoesNothing() {
        startIn(CapsuleMode::Mini);
        _controller->dispose();
        take();
        QCOMPARE(CapsuleController::current(), nullptr);
        CapsuleAPI::loading();
        CapsuleAPI::success();
        CapsuleAPI::notify("n");
        CapsuleAPI::music("a", "b", 0.1);
        CapsuleAPI::updateProgress(0.2);
        CapsuleAPI::idle();
        QCOMPARE(take(), QStringList());
        QCOMPARE(_data->pillState, PillState::Idle);
        // The host's events find nobody listening any more.
        QVERIFY(!_hub->hasHandler("kestrova/hotkey", ChannelSide::App));
    }

    // A notify reverts after 8000 ms in the table above, so by 9000 it would have fired; after
    // dispose, nothing is sent and the state stays Notify.
    void disposeVoidsThePendingTimer() {
        startIn(CapsuleMode::Mini);
        CapsuleAPI::notify("hello");
        QCOMPARE(take(), QStringList{"show(notify,hello,true)"});
        _controller->dispose();
        take();
        _clock->advanceTo(9000);
        QCOMPARE(take(), QStringList());
        QCOMPARE(_data->pillState, PillState::Notify);
    }
};

QTEST_GUILESS_MAIN(TstCapsuleController)
#include "tst_capsule_controller.moc"
