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
    : QObject(parent), _content(content), _shapes(shapes), _pipe(pipe), _trace(std::move(trace)) {}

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

void CapsuleProcessShellModel::apply(const CapsuleCommand& command) {
    using namespace capsule_cmd;
    constexpr auto line = CapsuleShape::line;
    constexpr auto pill = CapsuleShape::pill;
    // Content first: the pill's animations depend on what it is about to show.
    std::visit(Overloaded{
                   [&](const ShowLine&) { _shapes._setShape(line); },
                   [&](const ShowPill&) { _shapes._setShape(pill); },
                   [&](const UpdateProgress& c) { _content.apply(c); },
                   [&](const UpdateMusic& c) { _content.apply(c); },
                   [&](const UpdateData& c) { _content.apply(c); },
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
    _shapes.pressedOnPill();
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
