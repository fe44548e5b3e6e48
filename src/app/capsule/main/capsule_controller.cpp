/*
 * Drives the launcher and the capsule through NativeWindow calls, whose results are only logged.
 * It also serves the hotkey channel, on which the host reports hotkeys, button clicks and hover.
 * State lives in the shared CapsuleData: most changes are stored, rendered for the current mode,
 * then followed by the redraw callback. A single pill timer, guarded by a generation counter,
 * returns timed pills to idle and holds one back while the pointer rests on the capsule.
 */
#include "app/capsule/main/capsule_controller.h"

#include "app/capsule/main/smtc_service.h"
#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"

#include <QFuture>
#include <QLoggingCategory>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcCapsule, "kestrova.capsule")

namespace ks {

namespace {

const QString kHotkeyChannel = QStringLiteral("kestrova/hotkey");
const QString kSmtcChannel = QStringLiteral("kestrova/smtc");

// A function-local static built on first use. QPointer becomes null by itself when the controller
// is destroyed, so current() does not return a destroyed object.
QPointer<CapsuleController>& currentRef() {
    static QPointer<CapsuleController> controller;
    return controller;
}

// Host calls are not waited for; a failure the host reports later is only logged, and the
// state change that caused the call stays in force.
void logFailure(QFuture<void> future, const QString& what) {
    // The continuation runs once the host finishes. waitForFinished rethrows an exception stored
    // in the future, which is how a failure reaches the catch blocks.
    future.then([what](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& e) {
            KSLog::w(
                QStringLiteral("Capsule: %1 failed: %2").arg(what, QString::fromUtf8(e.what())));
        } catch (...) {
            KSLog::w(QStringLiteral("Capsule: %1 failed").arg(what));
        }
    });
}

} // namespace

CapsuleController* CapsuleController::current() {
    return currentRef().data();
}

void CapsuleController::setCurrent(CapsuleController* controller) {
    currentRef() = controller;
}

CapsuleController::CapsuleController(CapsuleData* data, std::function<void()> redraw,
                                     ChannelHub* hub, SmtcService* smtc, TimerSource* timers,
                                     const S* texts, QObject* parent)
    : QObject(parent), _data(data), _redrawFn(std::move(redraw)), _hub(hub), _smtc(smtc),
      _timers(timers ? timers : TimerSource::system()), _texts(texts ? texts : &S::chinese()) {}

void CapsuleController::setLauncherShown(std::function<void()> action) {
    _launcherShown = std::move(action);
}

void CapsuleController::setLauncherRequest(std::function<bool(const QString&)> handler) {
    _launcherRequest = std::move(handler);
}

void CapsuleController::_requestLauncher(const QString& request) {
    // A launcher on screen acts at once; otherwise the one that comes up takes the request.
    if (_data->mode == CapsuleMode::Mini && _launcherRequest && _launcherRequest(request))
        return;
    // The request waits here for takeLauncherRequest(). If the mode is already Mini (the handler
    // declined), goTo does nothing and the request only waits.
    _pendingRequest = request;
    goTo(CapsuleMode::Mini);
}

void CapsuleController::setMainOpener(std::function<void()> open) {
    _mainOpener = std::move(open);
}

QString CapsuleController::defaultText(const QString& key) const {
    return _texts->text(TextTable::Capsule, key);
}

CapsuleController::~CapsuleController() {
    dispose();
}

// Installs the hotkey handler and flags it so dispose() removes it. Then it applies the blur-hide
// setting, sends the first mode report and registers the media buttons, each invoking its own id
// as the media method, plus the follow-up button.
void CapsuleController::init() {
    MethodChannel(_hub, kHotkeyChannel, ChannelSide::App)
        .setMethodCallHandler(this, [this](const MethodCall& call, const Reply& reply) {
            _onHotkey(call);
            // The host expects no answer; every call still gets one.
            reply(MethodResult::success());
        });
    _handlingHotkeys = true;
    logFailure(NativeWindow::setBlurHide(KSSettings::blurHide()), QStringLiteral("setBlurHide"));
    _reportMode();
    for (const QString& id :
         {QStringLiteral("play_pause"), QStringLiteral("prev"), QStringLiteral("next")})
        _data->registerButton(id, [this, id] { smtcCommand(id); });
    _data->registerButton(CapsuleCards::followUpId(), [this] { _followUp(); });
    if (_smtc)
        _smtc->start();
}

// Asking for the current mode does nothing, so no report, redraw or launcher action repeats.
// Otherwise the mode is stored before the report, so the report carries the new value.
void CapsuleController::goTo(CapsuleMode mode) {
    if (_data->mode == mode)
        return;
    _data->mode = mode;
    _reportMode();
    logFailure(NativeWindow::setClickThrough(), QStringLiteral("setClickThrough"));
    if (mode == CapsuleMode::Capsule) {
        _renderPill();
    } else if (_launcherShown) {
        // Copied before the call, so the action may replace or clear _launcherShown without
        // destroying the function that is running.
        const std::function<void()> action = _launcherShown;
        action();
    }
    _redraw();
}

void CapsuleController::setPill(PillState state, const QString& text) {
    _data->pillState = state;
    _data->pillText = text;
    // Outside capsule mode only the capsule window gets the pill. Progress and notify are shown as
    // successful, and status as failed only for Error. An idle pill changes only the data.
    if (_data->mode == CapsuleMode::Capsule) {
        _renderPill();
    } else if (state != PillState::Idle) {
        if (const std::optional<PillRender> row = pillRenderFor(state)) {
            if (row->type == QLatin1String("progress"))
                _showCapsuleWindow(row->type, text, true, 0.0);
            else if (row->type == QLatin1String("status"))
                _showCapsuleWindow(row->type, text, state != PillState::Error, 0.0);
            else if (row->type == QLatin1String("notify"))
                _showCapsuleWindow(row->type, text, true, 0.0);
            if (row->durationS > 0)
                _startPillTimer(row->durationS);
        }
    }
    _redraw();
}

void CapsuleController::setNotify(const QString& text) {
    setPill(PillState::Notify, text);
}

void CapsuleController::setMusic(const QString& title, const QString& artist, double progress) {
    _data->musicTitle = title;
    _data->musicArtist = artist;
    _data->musicProgress = progress;
    _data->musicPlaying = true;
    _data->pillState = PillState::Music;
    // Voids any pending pill timer, so a timer started for an earlier pill cannot end this one.
    _cancelPillTimer();
    if (_data->mode == CapsuleMode::Capsule)
        _renderPill();
    else
        _showMusic();
    _redraw();
}

void CapsuleController::updateMusicProgress(double progress) {
    _data->musicProgress = progress;
    // Progress is stored even while another pill shows, so a later music pill starts from it; it
    // is sent only while the music pill is current.
    if (_data->pillState == PillState::Music)
        _showMusic();
    _redraw();
}

void CapsuleController::setMusicPlaying(bool playing) {
    _data->musicPlaying = playing;
    if (_data->pillState != PillState::Music)
        return;
    const QVariantMap command{{QStringLiteral("cmd"), QStringLiteral("update_music")},
                              {QStringLiteral("playing"), playing}};
    logFailure(NativeWindow::sendCapsuleCommand(command), QStringLiteral("sendCapsuleCommand"));
    _redraw();
}

void CapsuleController::setButton(const QString& id, std::function<void()> action) {
    if (action)
        _data->registerButton(id, std::move(action));
    else
        _data->unregisterButton(id);
}

void CapsuleController::smtcCommand(const QString& command) {
    MethodChannel(_hub, kSmtcChannel, ChannelSide::App).invokeMethod(command);
}

// Guarded by _disposed, so the destructor after an explicit call does nothing. Afterwards _redraw
// stops calling back, and late pill timers do nothing. The global is cleared only if it still
// points here, so a newer current controller stays.
void CapsuleController::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _cancelPillTimer();
    if (_smtc)
        _smtc->stop();
    if (_handlingHotkeys) {
        _handlingHotkeys = false;
        MethodChannel(_hub, kHotkeyChannel, ChannelSide::App).clearMethodCallHandler();
    }
    if (currentRef() == this)
        currentRef() = nullptr;
}

void CapsuleController::_onHotkey(const MethodCall& call) {
    const QString& m = call.method;
    qCDebug(lcCapsule) << "hotkey" << m << "in" << capsuleModeName(_data->mode);
    if (m == QLatin1String("toggle_capsule")) {
        // The hotkey only ever brings the launcher up; collapsing is Escape's and focus loss's.
        if (_data->mode != CapsuleMode::Mini)
            goTo(CapsuleMode::Mini);
    } else if (m == QLatin1String("show_main") || m == QLatin1String("tray_show_main")) {
        if (_mainOpener)
            _mainOpener();
        else
            goTo(CapsuleMode::Mini);
    } else if (m == QLatin1String("voice_input") || m == QLatin1String("screenshot_ocr") ||
               m == QLatin1String("ai_chat")) {
        _requestLauncher(m);
    } else if (m == QLatin1String("esc_collapse")) {
        if (_data->mode != CapsuleMode::Capsule)
            goTo(CapsuleMode::Capsule);
    } else if (m == QLatin1String("capsule.button_click")) {
        // The arguments must be a map with a string "id"; any other shape is ignored.
        if (call.arguments.metaType() != QMetaType::fromType<QVariantMap>())
            return;
        const QVariant id = call.arguments.toMap().value(QStringLiteral("id"));
        if (id.metaType() == QMetaType::fromType<QString>())
            _onCapsuleButton(id.toString());
    } else if (m == QLatin1String("capsule.hover")) {
        if (call.arguments.metaType() == QMetaType::fromType<QVariantMap>())
            _onCapsuleHover(call.arguments.toMap().value(QStringLiteral("hovered")).toBool());
    } else if (m == QLatin1String("quit")) {
        goTo(CapsuleMode::Capsule);
    }
}

// Entering only records the flag that _onPillTimer reads. On leaving, std::exchange empties
// _heldPill, so a repeated leave event cannot restart the timer.
void CapsuleController::_onCapsuleHover(bool hovered) {
    _capsuleHovered = hovered;
    if (hovered || !_heldPill)
        return;
    // The pill whose time ran out under the pointer gets a moment after it leaves, unless
    // something else took its place meanwhile.
    const PillState held = *std::exchange(_heldPill, std::nullopt);
    if (_data->pillState == held)
        _startPillTimerMs(kHeldPillMs);
}

void CapsuleController::_onCapsuleButton(const QString& id) {
    // Registered actions come first. Dismiss and cancel are handled here only when no action is
    // registered under those ids.
    if (_data->handleButton(id))
        return;
    if (id == QLatin1String("dismiss") || id == QLatin1String("cancel")) {
        // Idle before collapsing, so the collapse takes the pill down with it instead of
        // drawing it once more and leaving it on the capsule with nothing to end it.
        _data->pillState = PillState::Idle;
        if (_data->mode == CapsuleMode::Capsule)
            _renderPill();
        else
            goTo(CapsuleMode::Capsule);
        _redraw();
    }
}

// Idle, or a state with no render row, hides the capsule window and parks the main window off
// screen. Any other row is shown by its type, the main window is parked too, and a positive row
// duration starts the pill timer.
void CapsuleController::_renderPill() {
    const std::optional<PillRender> row = pillRenderFor(_data->pillState);
    if (_data->pillState == PillState::Idle || !row) {
        logFailure(NativeWindow::hideCapsuleWindow(), QStringLiteral("hideCapsuleWindow"));
        logFailure(NativeWindow::hideOffScreen(), QStringLiteral("hideOffScreen"));
        return;
    }
    if (row->type == QLatin1String("music"))
        _showMusic();
    else if (row->type == QLatin1String("progress"))
        _showCapsuleWindow(row->type, _data->pillText, true, 0.0);
    else if (row->type == QLatin1String("status"))
        _showCapsuleWindow(row->type, _data->pillText, row->success.value_or(true), 0.0,
                           row->durationS);
    else if (row->type == QLatin1String("notify"))
        _showCapsuleWindow(row->type, _data->pillText, true, 0.0, 8);
    else if (row->type == QLatin1String("answer"))
        _sendAnswer();
    logFailure(NativeWindow::hideOffScreen(), QStringLiteral("hideOffScreen"));
    // A reply that still streams has no time limit until its last part.
    if (_data->pillState == PillState::Answer && !_answer.done)
        _cancelPillTimer();
    else if (row->durationS > 0)
        _startPillTimer(row->durationS);
}

// Each report carries the next sequence number, which sequence() also returns: the first report
// from init() sends seq 1.
void CapsuleController::_reportMode() {
    const QVariantMap report{{QStringLiteral("expanded"), _data->mode != CapsuleMode::Capsule},
                             {QStringLiteral("seq"), ++_seq}};
    MethodChannel(_hub, kHotkeyChannel, ChannelSide::App)
        .invokeMethod(
            QStringLiteral("set_card_expanded"), report, this, [](const MethodResult& result) {
                if (!result.isSuccess())
                    KSLog::w(QStringLiteral("Capsule: set_card_expanded -> ") + result.describe());
            });
}

// Negative seconds clamp to 0. For example, 10 gives 10000 ms, and 3,000,000 clamps to 2,147,483,
// which gives 2,147,483,000 ms.
void CapsuleController::_startPillTimer(int seconds) {
    // Milliseconds in an int: beyond about 24.8 days the product would overflow.
    _startPillTimerMs(std::clamp(seconds, 0, std::numeric_limits<int>::max() / 1000) * 1000);
}

// Stamps this firing with a new generation and the state it was started for. A later start or
// cancel bumps the generation, so this firing is ignored. Starting also forgets a held pill.
void CapsuleController::_startPillTimerMs(int ms) {
    const quint64 generation = ++_pillTimerGeneration;
    const PillState startedFor = _data->pillState;
    _heldPill.reset();
    _timers->singleShot(ms, this, [this, generation, startedFor] {
        if (generation == _pillTimerGeneration)
            _onPillTimer(startedFor);
    });
}

void CapsuleController::_cancelPillTimer() {
    ++_pillTimerGeneration;
    _heldPill.reset();
}

// Ends the pill only if it is still the one the timer was started for: a success timer that fires
// after a music pill took over does nothing. Under the pointer the pill is held instead, and
// _onCapsuleHover restarts it on leave.
void CapsuleController::_onPillTimer(PillState startedFor) {
    if (_disposed || _data->pillState != startedFor)
        return;
    if (_capsuleHovered) {
        _heldPill = startedFor;
        return;
    }
    _data->pillState = PillState::Idle;
    // Rendering idle also parks the main window, which must not happen under the user's
    // hands while the launcher is open; there only the capsule goes back to its line.
    if (_data->mode == CapsuleMode::Capsule)
        _renderPill();
    else
        logFailure(NativeWindow::hideCapsuleWindow(), QStringLiteral("hideCapsuleWindow"));
    _redraw();
}

void CapsuleController::_showCapsuleWindow(const QString& type, const QString& text, bool success,
                                           double progress, int duration) {
    CapsuleWindowArgs args;
    args.text = text;
    args.success = success;
    args.progress = progress;
    args.duration = duration;
    logFailure(NativeWindow::showCapsuleWindow(type, args), QStringLiteral("showCapsuleWindow"));
}

void CapsuleController::_showMusic() {
    CapsuleWindowArgs args;
    args.title = _data->musicTitle;
    args.artist = _data->musicArtist;
    args.progress = _data->musicProgress;
    args.playing = _data->musicPlaying;
    logFailure(NativeWindow::showCapsuleWindow(QStringLiteral("music"), args),
               QStringLiteral("showCapsuleWindow"));
}

// The pill shows only the reply's first non-blank line; the whole card goes to the capsule.
// Outside capsule mode the answer is sent and timed here. A streaming part cancels the timer, so
// an earlier part's timeout cannot end the reply.
void CapsuleController::showAnswer(const AnswerCard& card) {
    _answer = card;
    _data->pillState = PillState::Answer;
    _data->pillText = CapsuleCards::firstLine(card.text);
    if (_data->mode == CapsuleMode::Capsule) {
        _renderPill();
    } else {
        _sendAnswer();
        if (card.done)
            _startPillTimer(pillRenderFor(PillState::Answer)->durationS);
        else
            _cancelPillTimer();
    }
    _redraw();
}

void CapsuleController::_sendAnswer() {
    logFailure(NativeWindow::sendCapsuleCommand(CapsuleCards::answerCommand(_answer)),
               QStringLiteral("sendCapsuleCommand"));
}

void CapsuleController::showConfirm(const ConfirmCard& card,
                                    std::function<void(bool allow)> decided) {
    // An earlier confirmation's buttons are dropped first, so only the newest confirmation can be
    // answered through the capsule.
    _forgetConfirmButtons();
    _confirmId = card.id;
    // The launcher would stand over the card; the request it sent is on its way, and the
    // question is what the user has to see now.
    if (_data->mode == CapsuleMode::Mini)
        goTo(CapsuleMode::Capsule);
    // Both buttons share one answer: whichever comes first takes both away.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(decided));
    auto answer = [this, once](bool allow) {
        _forgetConfirmButtons();
        // std::exchange empties the shared callback before calling it, so it runs at most once
        // even if both buttons fire.
        if (auto fn = std::exchange(*once, nullptr))
            fn(allow);
    };
    _data->registerButton(CapsuleCards::allowId(card.id), [answer] { answer(true); });
    _data->registerButton(CapsuleCards::denyId(card.id), [answer] { answer(false); });
    logFailure(NativeWindow::sendCapsuleCommand(CapsuleCards::confirmCommand(card)),
               QStringLiteral("sendCapsuleCommand"));
}

void CapsuleController::closeConfirm(const QString& id) {
    // Buttons are dropped only when `id` is the registered confirmation, so closing an older one
    // leaves the newer buttons working; the closed command is sent either way.
    if (id == _confirmId)
        _forgetConfirmButtons();
    logFailure(NativeWindow::sendCapsuleCommand(CapsuleCards::confirmClosedCommand(id)),
               QStringLiteral("sendCapsuleCommand"));
}

void CapsuleController::_forgetConfirmButtons() {
    // A null id means no confirmation buttons are registered; resetting it to a null QString
    // restores that state.
    if (_confirmId.isNull())
        return;
    _data->unregisterButton(CapsuleCards::allowId(_confirmId));
    _data->unregisterButton(CapsuleCards::denyId(_confirmId));
    _confirmId = QString();
}

void CapsuleController::_followUp() {
    // The launcher comes up with its field focused and the conversation kept, so the next
    // request carries this one as history.
    goTo(CapsuleMode::Mini);
    logFailure(NativeWindow::showFromIdle(), QStringLiteral("showFromIdle"));
}

void CapsuleController::_redraw() {
    if (_redrawFn && !_disposed)
        _redrawFn();
}

} // namespace ks
