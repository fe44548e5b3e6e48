#pragma once

#include "app/capsule/bar/capsule_card.h"
#include "app/capsule/bar/capsule_content.h"
#include "app/capsule/bar/capsule_native_window_ops.h"
#include "app/capsule/bar/capsule_process_shell_model.h"
#include "app/capsule/bar/capsule_shape_machine.h"
#include "app/capsule/bar/pipe_service.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "channel/app_context.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <memory>

class QQmlEngine;

namespace ks {

class S;

// The capsule process's owner. It builds every service of the bar in start-up order as its
// members (the settings store, the window facade's messenger, the text catalogue, the window
// operations, the link to the main process, the content, the shape machine, the card and the model
// that joins them), hands each what it needs, puts the bar's root screen into the window and starts
// the bar. Going away, it stops the bar, removes the root screen before the model it reads, and the
// members go in reverse order. The window and its QML engine are the host's and outlive this.
class CapsuleApp {
public:
    explicit CapsuleApp(const AppContext& context);
    ~CapsuleApp();
    CapsuleApp(const CapsuleApp&) = delete;
    CapsuleApp& operator=(const CapsuleApp&) = delete;

    // Window flags, the root screen, then the bar: it places and shows the window and
    // connects the link on its own. Once start-up has settled, the memory it left behind is
    // given back.
    void start();
    static constexpr int kSettleMs = 3000;

    const CapsuleProcessShellModel& model() const { return _model; }
    // The root screen; null before start(), or when it could not be made (reported).
    QQuickItem* root() const { return _root; }

private:
    void _prepareWindow();
    void _showRoot();
    void _releaseStartupMemory();

    AppContext _context;
    QPointer<QQmlEngine> _engine;
    SettingsStore _settings;
    KSSettings::Use _useSettings;
    NativeWindow::Binding _window;
    QElapsedTimer _uptime; // the corner morph's clock
    std::unique_ptr<S> _texts;
    CapsuleNativeWindowOps _windowOps;
    PipeService _pipe;
    CapsuleContent _content;
    CapsuleShapeMachine _shapes;
    CapsuleCard _card;
    CapsuleProcessShellModel _model;
    QPointer<QQuickItem> _root;
    QTimer _settle; // start-up's leftovers are given back when it fires
};

} // namespace ks
