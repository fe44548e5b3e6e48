#pragma once

#include "app/capsule/bar/capsule_card.h"
#include "app/capsule/bar/capsule_command.h"
#include "app/capsule/bar/capsule_content.h"
#include "app/capsule/bar/capsule_shape_machine.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace ks {

class PipeService;

// The capsule bar as the view sees it: the content it shows and the shape it takes, and the
// reaction to each command of the main process, which changes one or both. The view draws the
// two parts and reports the pointer and clicks here.
class CapsuleProcessShellModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The capsule process's owner makes the bar's model.")
    Q_PROPERTY(ks::CapsuleContent* content READ content CONSTANT)
    Q_PROPERTY(ks::CapsuleShapeMachine* shapes READ shapes CONSTANT)
    Q_PROPERTY(ks::CapsuleCard* card READ card CONSTANT)

public:
    using Trace = std::function<void(const QString& text)>;

    // `pipe` is the link to the main process, or null where there is none (the bar alone).
    CapsuleProcessShellModel(CapsuleContent& content, CapsuleShapeMachine& shapes,
                             PipeService* pipe, Trace trace, QObject* parent = nullptr);
    // With the card: a reply opens from its pill into the card, and confirmations show there.
    CapsuleProcessShellModel(CapsuleContent& content, CapsuleShapeMachine& shapes,
                             CapsuleCard& card, PipeService* pipe, Trace trace,
                             QObject* parent = nullptr);
    ~CapsuleProcessShellModel() override;

    // When the bar is first shown: the shape machine places the window, the link connects
    // with this model taking its commands, the clock starts.
    void start();
    // When the bar goes away: the link, the clock, the shape machine's timers.
    void stop();

    // One decoded command object from the link.
    void _onPipeCommand(const QVariantMap& message);
    void apply(const CapsuleCommand& command);

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void pressedOnPill();
    Q_INVOKABLE void temperatureClicked();
    // The voice pill's stop button: the recording in progress ends early.
    Q_INVOKABLE void voiceStop();
    // The recording pill's stop button: the desktop recording ends.
    Q_INVOKABLE void recordStop();
    // "prev", "play_pause" or "next"; anything else is not a control.
    Q_INVOKABLE void musicButton(const QString& id);
    // The overview's sparkle tile: the main process opens the workbench; the pill folds.
    Q_INVOKABLE void openMain();

    // The card's controls. Follow-up asks the main process for the launcher.
    Q_INVOKABLE void copyAnswer();
    Q_INVOKABLE void followUp();
    Q_INVOKABLE void closeCard();
    Q_INVOKABLE void decideConfirm(bool allow);
    // Escape on the card: an answer card folds; a confirmation waits for its buttons.
    Q_INVOKABLE void escapePressed();
    // The capsule window lost or gained the keyboard: a click elsewhere folds an answer card.
    void windowActiveChanged(bool active);

    // Ids of the card buttons' clicks sent to the main process.
    static QString followUpId() { return QStringLiteral("answer_followup"); }
    static QString voiceStopId() { return QStringLiteral("voice_stop"); }
    static QString recordStopId() { return QStringLiteral("record_stop"); }
    static QString openMainId() { return QStringLiteral("open_main"); }
    static QString confirmButtonId(bool allow, const QString& confirmId);

    CapsuleContent* content() const { return &_content; }
    CapsuleShapeMachine* shapes() const { return &_shapes; }
    CapsuleCard* card() const { return _card; }

signals:
    // The user opened the card with a click: the window may take the keyboard for Escape.
    void activateWindowRequested();
    // The card opened: the window comes above others (the launcher among them) without
    // taking the keyboard.
    void raiseWindowRequested();

private:
    bool _cardHolds(const CapsuleCommand& command) const;
    bool _applyToCard(const CapsuleCommand& command);
    void _foldCard();
    void _sendClick(const QString& id);

    CapsuleContent& _content;
    CapsuleShapeMachine& _shapes;
    CapsuleCard* _card = nullptr;
    PipeService* _pipe;
    Trace _trace;
    bool _started = false;
};

} // namespace ks
