#pragma once

#include "app/capsule/main/capsule_cards.h"
#include "app/capsule/main/capsule_data.h"
#include "channel/method_channel.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

namespace ks {

class S;
class SmtcService;
class TimerSource;

// Owns the main window's mode (launcher or capsule) and the capsule's pill: turns pill
// states into host window calls, answers the host's hotkey-channel events and reports the
// mode back. One per main process, reached by the rest of the application through CapsuleAPI.
class CapsuleController : public QObject {
    Q_OBJECT
public:
    // The process-wide controller CapsuleAPI talks to; null while there is none.
    static CapsuleController* current();
    static void setCurrent(CapsuleController* controller);

    // `redraw` is called after every state change. `hub`: the messenger the hotkey and media
    // channels run on; `smtc`: the media service init() starts and dispose() stops (none:
    // no music pill); `timers`: where the pill timer comes from (null: the event loop's);
    // `texts`: the catalogue of the default pill texts (null: the Chinese one).
    CapsuleController(CapsuleData* data, std::function<void()> redraw, ChannelHub* hub,
                      SmtcService* smtc, TimerSource* timers = nullptr, const S* texts = nullptr,
                      QObject* parent = nullptr);
    ~CapsuleController() override;

    // The launcher's one optional action, run whenever the launcher is shown; empty removes it.
    void setLauncherShown(std::function<void()> action);
    // What the launcher does on a hotkey that asks more of it than showing up
    // ("voice_input", "screenshot_ocr", "ai_chat"); true when it took the request.
    void setLauncherRequest(std::function<bool(const QString& request)> handler);
    // The request waiting for the next launcher that comes up ("" when none); taking clears it.
    QString takeLauncherRequest() { return std::exchange(_pendingRequest, QString()); }
    // What "show_main" and the tray's "打开青梭" open (the workbench window); without one they
    // show the launcher.
    void setMainOpener(std::function<void()> open);
    // The pill text for `key` ("capsuleLoading", "capsuleSuccess", "capsuleError") of this
    // controller's catalogue.
    QString defaultText(const QString& key) const;

    // Matches the capsule bar's own wait after the pointer leaves.
    static constexpr int kHeldPillMs = 2000;

    void init();
    CapsuleMode mode() const { return _data->mode; }
    void goTo(CapsuleMode mode);
    void setPill(PillState state, const QString& text = QString());
    void setNotify(const QString& text);
    void setMusic(const QString& title, const QString& artist, double progress);
    void updateMusicProgress(double progress);
    // The player paused or resumed: only the play/pause button of a music pill changes (the
    // capsule gets an update_music with the playing flag alone).
    void setMusicPlaying(bool playing);
    // A chat reply on the pill, and in the card once the user opens it. A reply that is still
    // streaming (not done) stays until its next part; a finished one folds like a status.
    void showAnswer(const AnswerCard& card);
    // Shows the confirmation in the capsule's card (the launcher steps aside for it); `decided`
    // runs once with the user's answer when one of its buttons is clicked before closeConfirm.
    void showConfirm(const ConfirmCard& card, std::function<void(bool allow)> decided);
    // The confirmation was answered or timed out: its buttons no longer count and the card
    // folds.
    void closeConfirm(const QString& id);
    // The capsule's button `id` runs `action` from now on; an empty action takes it away.
    void setButton(const QString& id, std::function<void()> action);
    // Calls the media method `command` on kestrova/smtc without waiting for the answer.
    void smtcCommand(const QString& command);
    void dispose();

    const CapsuleData& data() const { return *_data; }
    // The sequence number of the last mode report (0 before the first).
    quint64 sequence() const { return _seq; }

private:
    void _onHotkey(const MethodCall& call);
    void _onCapsuleButton(const QString& id);
    void _requestLauncher(const QString& request);
    void _onCapsuleHover(bool hovered);
    void _renderPill();
    void _reportMode();
    void _startPillTimer(int seconds);
    void _startPillTimerMs(int ms);
    void _cancelPillTimer();
    void _onPillTimer(PillState startedFor);
    void _showCapsuleWindow(const QString& type, const QString& text, bool success, double progress,
                            int duration = 0);
    void _showMusic();
    void _redraw();
    void _sendAnswer();
    void _forgetConfirmButtons();
    void _followUp();

    CapsuleData* _data;
    std::function<void()> _redrawFn;
    QPointer<ChannelHub> _hub;
    SmtcService* _smtc;
    TimerSource* _timers;
    const S* _texts;
    std::function<void()> _launcherShown;
    std::function<void()> _mainOpener;
    std::function<bool(const QString&)> _launcherRequest;
    QString _pendingRequest;
    quint64 _seq = 0;
    // The pill timer is single: starting or cancelling it makes every earlier firing void.
    quint64 _pillTimerGeneration = 0;
    // A pill whose time ran out while the pointer rested on the capsule: it stays until the
    // pointer leaves, then goes after kHeldPillMs.
    bool _capsuleHovered = false;
    std::optional<PillState> _heldPill;
    bool _handlingHotkeys = false;
    bool _disposed = false;
    // The reply the "answer" pill shows, and the confirmation whose buttons are registered.
    AnswerCard _answer;
    QString _confirmId;
};

} // namespace ks
