#pragma once

#include "app/capsule/bar/cancellable_timer.h"
#include "app/capsule/bar/capsule_command.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace ks {

class TimerSource;

// What the capsule's card shows: the latest reply with its question, or a confirmation the
// agent waits for, with the seconds left before it is denied. The card's shape is the shape
// machine's business; this only holds the content and the little state of its buttons.
class CapsuleCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The capsule process's owner makes the card.")
    // "none", "answer" or "confirm".
    Q_PROPERTY(QString kind READ kindName NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    Q_PROPERTY(bool streaming READ streaming NOTIFY changed)
    // "已复制" stands on the copy button for a moment after a copy.
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString command READ command NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(bool decided READ decided NOTIFY changed)

public:
    enum class Kind { none, answer, confirm };
    static constexpr int kCopiedMs = 1500;
    using Clipboard = std::function<void(const QString& text)>;

    // `clipboard` receives what "复制" copies.
    CapsuleCard(TimerSource& timers, Clipboard clipboard, QObject* parent = nullptr);

    // A reply or a part of one. The card keeps the latest reply whether it is open or not;
    // an open answer card follows it.
    void apply(const capsule_cmd::Answer& answer);
    // The card turns to the confirmation and starts counting down.
    void apply(const capsule_cmd::Confirm& confirm);
    // True when `id` is the confirmation on show; the card then has nothing to show.
    bool closeConfirm(const QString& id);

    // The card shows the latest reply; false when there is none.
    bool openAnswer();
    // The card shows nothing (it folded).
    void close();
    // Copies the reply and says so on the button for a moment.
    void copyAnswer();
    // The decision for the confirmation on show, once: the id it is for, or nothing when
    // there is no confirmation or it was already decided.
    std::optional<QString> decide();

    Kind kind() const { return _kind; }
    QString kindName() const;
    QString answerId() const { return _answer.id; }
    QString question() const { return _answer.question; }
    QString answerText() const { return _answer.text; }
    bool streaming() const { return !_answer.done; }
    bool hasAnswer() const { return !_answer.id.isEmpty() || !_answer.text.isEmpty(); }
    bool copied() const { return _copied; }
    QString confirmId() const { return _confirm.id; }
    QString command() const { return _confirm.command; }
    QString description() const { return _confirm.description; }
    int secondsLeft() const { return _secondsLeft; }
    bool decided() const { return _decided; }

signals:
    void changed();
    // The confirmation's time ran out on the card; the main process denies it.
    void countdownEnded();

private:
    void _tick();

    TimerSource& _timers;
    Clipboard _clipboard;
    CancellableTimer _countdown;
    CancellableTimer _copiedTimer;
    Kind _kind = Kind::none;
    capsule_cmd::Answer _answer{QString(), QString(), QString(), true, 10};
    capsule_cmd::Confirm _confirm;
    int _secondsLeft = 0;
    bool _decided = false;
    bool _copied = false;
};

} // namespace ks
