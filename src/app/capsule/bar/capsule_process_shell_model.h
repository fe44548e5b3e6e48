#pragma once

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

public:
    using Trace = std::function<void(const QString& text)>;

    // `pipe` is the link to the main process, or null where there is none (the bar alone).
    CapsuleProcessShellModel(CapsuleContent& content, CapsuleShapeMachine& shapes,
                             PipeService* pipe, Trace trace, QObject* parent = nullptr);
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
    // "prev", "play_pause" or "next"; anything else is not a control.
    Q_INVOKABLE void musicButton(const QString& id);

    CapsuleContent* content() const { return &_content; }
    CapsuleShapeMachine* shapes() const { return &_shapes; }

private:
    CapsuleContent& _content;
    CapsuleShapeMachine& _shapes;
    PipeService* _pipe;
    Trace _trace;
    bool _started = false;
};

} // namespace ks
