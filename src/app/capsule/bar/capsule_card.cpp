/*
 * Holds the content of the capsule's card and the state of its buttons. Replies arrive through
 * apply(Answer) and are kept even while the card shows something else. apply(Confirm) turns the
 * card to a confirmation and drives a once-a-second countdown, where each tick schedules the next
 * until countdownEnded. openAnswer, close and decide change what is on show, and each cancels the
 * countdown so a stale tick does nothing. The copied flag is cleared by its own timer or when a
 * reply with another id arrives, and every change emits changed().
 */
#include "app/capsule/bar/capsule_card.h"

#include <algorithm>

namespace ks {

using namespace capsule_cmd;

CapsuleCard::CapsuleCard(TimerSource& timers, Clipboard clipboard, QObject* parent)
    : QObject(parent), _timers(timers), _clipboard(std::move(clipboard)), _countdown(&timers, this),
      _copiedTimer(&timers, this) {}

QString CapsuleCard::kindName() const {
    switch (_kind) {
    case Kind::answer:
        return QStringLiteral("answer");
    case Kind::confirm:
        return QStringLiteral("confirm");
    case Kind::none:
        break;
    }
    return QStringLiteral("none");
}

void CapsuleCard::apply(const Answer& answer) {
    // A copy of an earlier reply is no longer what the button stands for.
    if (answer.id != _answer.id) {
        _copied = false;
        _copiedTimer.cancel();
    }
    _answer = answer;
    emit changed();
}

void CapsuleCard::apply(const Confirm& confirm) {
    _confirm = confirm;
    _kind = Kind::confirm;
    _decided = false;
    // A negative count is clamped to zero. With nothing to count, no timer starts and
    // countdownEnded is emitted right away, after changed.
    _secondsLeft = std::max(0, confirm.seconds);
    _countdown.cancel();
    if (_secondsLeft > 0)
        _countdown.start(1000, [this] { _tick(); });
    emit changed();
    if (_secondsLeft == 0)
        emit countdownEnded();
}

void CapsuleCard::_tick() {
    if (_kind != Kind::confirm || _secondsLeft <= 0)
        return;
    --_secondsLeft;
    emit changed();
    // Each tick schedules the next one, so a 3-second confirmation ticks to 2, then 1, then 0, and
    // emits countdownEnded on the third tick.
    if (_secondsLeft > 0)
        _countdown.start(1000, [this] { _tick(); });
    else
        emit countdownEnded();
}

bool CapsuleCard::closeConfirm(const QString& id) {
    if (_kind != Kind::confirm || id != _confirm.id)
        return false;
    close();
    return true;
}

bool CapsuleCard::openAnswer() {
    if (!hasAnswer())
        return false;
    _kind = Kind::answer;
    _countdown.cancel();
    emit changed();
    return true;
}

void CapsuleCard::close() {
    if (_kind == Kind::none)
        return;
    _kind = Kind::none;
    _countdown.cancel();
    emit changed();
}

void CapsuleCard::copyAnswer() {
    if (_kind != Kind::answer || _answer.text.isEmpty())
        return;
    if (_clipboard)
        _clipboard(_answer.text);
    _copied = true;
    _copiedTimer.start(kCopiedMs, [this] {
        _copied = false;
        emit changed();
    });
    emit changed();
}

std::optional<QString> CapsuleCard::decide() {
    if (_kind != Kind::confirm || _decided)
        return std::nullopt;
    // Marked before returning so that a second call yields nothing. The countdown stops so time
    // cannot run out after a decision.
    _decided = true;
    _countdown.cancel();
    emit changed();
    return _confirm.id;
}

} // namespace ks
