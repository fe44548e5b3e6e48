#include "app/capsule/bar/capsule_process_shell_model.h"

#include "app/capsule/bar/capsule_command_decoder.h"
#include "app/capsule/bar/pipe_service.h"
#include "app/core/log/ks_log.h"

namespace ks {

namespace {

template <typename... F> struct Overloaded : F... { using F::operator()...; };
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

CapsuleProcessShellModel::CapsuleProcessShellModel(CapsuleContent& content,
                                                   CapsuleShapeMachine& shapes, PipeService* pipe,
                                                   Trace trace, QObject* parent)
    : QObject(parent), _content(content), _shapes(shapes), _pipe(pipe), _trace(std::move(trace)) {
    // The main process holds its own pill timer while the pointer rests on the capsule.
    QObject::connect(&_shapes, &CapsuleShapeMachine::hoveredChanged, this, [this] {
        if (_pipe)
            _pipe->send(
                QVariantMap{{QStringLiteral("cmd"), QStringLiteral("hover")},
                            {QStringLiteral("state"),
                             _shapes.hovered() ? QStringLiteral("on") : QStringLiteral("off")}});
    });
}

CapsuleProcessShellModel::CapsuleProcessShellModel(CapsuleContent& content,
                                                   CapsuleShapeMachine& shapes, CapsuleCard& card,
                                                   PipeService* pipe, Trace trace, QObject* parent)
    : CapsuleProcessShellModel(content, shapes, pipe, std::move(trace), parent) {
    _card = &card;
    // Whatever folds the card (a command, the user, a timer), it has nothing to show after.
    QObject::connect(&_shapes, &CapsuleShapeMachine::shapeChanged, this, [this] {
        if (!_shapes.isCard() && _shapes.requestedShape() != CapsuleShape::card)
            _card->close();
    });
    // The main process denies an unanswered confirmation at the same moment.
    QObject::connect(_card, &CapsuleCard::countdownEnded, this, [this] {
        if (_card->kind() == CapsuleCard::Kind::confirm)
            _foldCard();
    });
}

CapsuleProcessShellModel::~CapsuleProcessShellModel() {
    stop();
}

void CapsuleProcessShellModel::start() {
    if (_started)
        return;
    _started = true;
    _shapes.start();
    // The link runs on its own; nothing here waits for it.
    if (_pipe) {
        _pipe->setCommandHandler([this](const QVariantMap& m) { _onPipeCommand(m); });
        _pipe->connect();
    }
    _content.start();
}

void CapsuleProcessShellModel::stop() {
    if (!_started)
        return;
    _content.stop();
    if (_pipe) {
        _pipe->setCommandHandler({});
        _pipe->disconnect();
    }
    _shapes.stop();
}

void CapsuleProcessShellModel::_onPipeCommand(const QVariantMap& message) {
    const DecodedCapsuleCommand decoded = CapsuleCommandDecoder::decode(message);
    for (const QString& warning : decoded.warnings)
        KSLog::w(warning);
    if (decoded.renderType)
        _trace(QStringLiteral("render ") + *decoded.renderType);
    if (decoded.command)
        apply(*decoded.command);
}

bool CapsuleProcessShellModel::_cardHolds(const CapsuleCommand& command) const {
    using namespace capsule_cmd;
    if (!_card || _shapes.requestedShape() != CapsuleShape::card)
        return false;
    // What only updates content never changes the shape anyway.
    if (std::holds_alternative<UpdateProgress>(command) ||
        std::holds_alternative<UpdateMusic>(command) ||
        std::holds_alternative<UpdateData>(command) ||
        std::holds_alternative<VoiceLevel>(command) || std::holds_alternative<Recording>(command))
        return false;
    switch (_card->kind()) {
    case CapsuleCard::Kind::confirm:
        // The agent waits: nothing but the confirmation's own end takes the card away.
        return true;
    case CapsuleCard::Kind::answer:
        // The user opened it and reads: a return to rest does not fold it, new work does.
        return std::holds_alternative<ShowLine>(command) ||
               std::holds_alternative<ShowPill>(command) || std::holds_alternative<Music>(command);
    case CapsuleCard::Kind::none:
        break;
    }
    return false;
}

bool CapsuleProcessShellModel::_applyToCard(const CapsuleCommand& command) {
    using namespace capsule_cmd;
    if (!_card)
        return false;
    if (const auto* a = std::get_if<Answer>(&command)) {
        _card->apply(*a);
        _content.apply(*a);
        if (_shapes.requestedShape() == CapsuleShape::card)
            return true;
        // The pill shows the first words; a finished reply folds away by itself, unread or not.
        if (_shapes.requestedShape() != CapsuleShape::pill)
            _shapes._setShape(CapsuleShape::pill);
        if (a->done)
            _shapes._autoRevert(a->durationSeconds);
        return true;
    }
    if (const auto* c = std::get_if<Confirm>(&command)) {
        _card->apply(*c);
        _shapes.openCard();
        emit raiseWindowRequested();
        return true;
    }
    if (const auto* c = std::get_if<ConfirmClosed>(&command)) {
        if (_card->closeConfirm(c->id))
            _shapes._setShape(CapsuleShape::line);
        return true;
    }
    return false;
}

void CapsuleProcessShellModel::apply(const CapsuleCommand& command) {
    using namespace capsule_cmd;
    constexpr auto line = CapsuleShape::line;
    constexpr auto pill = CapsuleShape::pill;
    if (_applyToCard(command))
        return;
    if (_cardHolds(command)) {
        // Only the content learns of it; the card stays.
        std::visit(Overloaded{
                       [&](const ShowLine&) {},
                       [&](const ShowPill&) {},
                       [&](const Answer&) {},
                       [&](const Confirm&) {},
                       [&](const ConfirmClosed&) {},
                       [&](const auto& c) { _content.apply(c); },
                   },
                   command);
        _trace(QStringLiteral("card kept"));
        return;
    }
    // Content first: the pill's animations depend on what it is about to show.
    std::visit(
        Overloaded{
            // A recording stays in sight until it ends.
            [&](const ShowLine&) { _shapes._setShape(_content.recordingActive() ? pill : line); },
            [&](const ShowPill&) { _shapes._setShape(pill); },
            [&](const UpdateProgress& c) { _content.apply(c); },
            [&](const UpdateMusic& c) { _content.apply(c); },
            [&](const UpdateData& c) { _content.apply(c); },
            [&](const VoiceLevel& c) { _content.apply(c); },
            [&](const Recording& c) {
                _content.apply(c);
                _shapes._setShape(c.active ? pill : line);
            },
            [&](const Voice& c) {
                _content.apply(c);
                _shapes._setShape(pill);
            },
            [&](const Executing& c) {
                _content.apply(c);
                _shapes._setShape(pill);
            },
            [&](const Outcome& c) {
                _content.apply(c);
                _shapes._setShape(pill);
                _shapes._autoRevert(5);
            },
            [&](const Status& c) {
                _content.apply(c);
                _shapes._setShape(pill);
                _shapes._autoRevert(c.durationSeconds);
            },
            [&](const Notify& c) {
                _content.apply(c);
                _shapes._setShape(pill);
                _shapes._autoRevert(c.durationSeconds);
            },
            // Music opens the pill only from the line; an open pill just shows it.
            [&](const Music& c) {
                _content.apply(c);
                if (_shapes.displayedShape() == line)
                    _shapes._setShape(pill);
            },
            // Without a card the bar has nowhere to show these.
            [&](const Answer&) {},
            [&](const Confirm&) {},
            [&](const ConfirmClosed&) {},
        },
        command);
}

void CapsuleProcessShellModel::pointerEntered() {
    _shapes.pointerEntered();
}

void CapsuleProcessShellModel::pointerExited() {
    _shapes.pointerExited();
}

void CapsuleProcessShellModel::pressedOnPill() {
    // A reply on the pill opens into the card; any other pill folds.
    if (_card && _content.pillContent() == QLatin1String("answer") && _card->openAnswer()) {
        _shapes.openCard();
        emit raiseWindowRequested();
        emit activateWindowRequested();
        return;
    }
    // The recording pill holds: it is how the user sees that they are being recorded.
    if (_content.recordingActive())
        return;
    _shapes.pressedOnPill();
}

void CapsuleProcessShellModel::recordStop() {
    if (!_content.recordingActive() || _content.recordStopSent())
        return;
    _content.recordStopRequested();
    _sendClick(recordStopId());
}

void CapsuleProcessShellModel::voiceStop() {
    if (!_content.voiceListening())
        return;
    // Once: the button goes away; the main process has the backend end the recording.
    _content.voiceStopRequested();
    _sendClick(voiceStopId());
}

void CapsuleProcessShellModel::temperatureClicked() {
    if (_content.lineShowsTemperature())
        _shapes._setShape(CapsuleShape::pill);
}

void CapsuleProcessShellModel::musicButton(const QString& id) {
    if (id != QLatin1String("prev") && id != QLatin1String("play_pause") &&
        id != QLatin1String("next"))
        return;
    if (_pipe)
        _pipe->send(QVariantMap{{QStringLiteral("cmd"), QStringLiteral("button_click")},
                                {QStringLiteral("id"), id}});
}

} // namespace ks

namespace ks {

QString CapsuleProcessShellModel::confirmButtonId(bool allow, const QString& confirmId) {
    return (allow ? QStringLiteral("confirm_allow:") : QStringLiteral("confirm_deny:")) + confirmId;
}

void CapsuleProcessShellModel::_sendClick(const QString& id) {
    if (_pipe)
        _pipe->send(QVariantMap{{QStringLiteral("cmd"), QStringLiteral("button_click")},
                                {QStringLiteral("id"), id}});
}

void CapsuleProcessShellModel::_foldCard() {
    if (_card)
        _card->close();
    if (_shapes.requestedShape() != CapsuleShape::line)
        _shapes._setShape(CapsuleShape::line);
}

void CapsuleProcessShellModel::openMain() {
    _sendClick(openMainId());
    _shapes.pressedOnPill();
}

void CapsuleProcessShellModel::copyAnswer() {
    if (_card)
        _card->copyAnswer();
}

void CapsuleProcessShellModel::followUp() {
    if (!_card || _card->kind() != CapsuleCard::Kind::answer)
        return;
    _sendClick(followUpId());
    _content.answerRead();
    _foldCard();
}

void CapsuleProcessShellModel::closeCard() {
    if (!_card || _card->kind() != CapsuleCard::Kind::answer)
        return;
    _content.answerRead();
    _foldCard();
}

void CapsuleProcessShellModel::decideConfirm(bool allow) {
    if (!_card)
        return;
    if (const std::optional<QString> id = _card->decide()) {
        _sendClick(confirmButtonId(allow, *id));
        _foldCard();
    }
}

void CapsuleProcessShellModel::escapePressed() {
    closeCard();
}

void CapsuleProcessShellModel::windowActiveChanged(bool active) {
    if (!active && _shapes.requestedShape() == CapsuleShape::card)
        closeCard();
}

} // namespace ks
