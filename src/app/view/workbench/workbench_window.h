#pragma once

#include "workbench_deps.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QQmlContext;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ks {

class WorkbenchFrame;
class WorkflowRecording;

// The workbench: the main process's second surface beside the launcher. Unlike the launcher
// card it is an ordinary top-level window (frameless, with its own title bar, resizable,
// focusable, on the taskbar), so the host's focus-loss rule, which only ever collapses the
// launcher card, never touches it: opening it folds the launcher (the host then sees no card
// expanded and skips every collapse), and neither Escape nor a click into another program
// hides it. Only its close button, "回到胶囊" and the tray take it away. Its geometry is
// remembered between openings, on disk across runs. The screen inside (WorkbenchFrame and its
// QML) is made at each opening and destroyed at each closing, so a new opening starts on the
// automation page with fresh page data.
class WorkbenchWindow : public QObject {
    Q_OBJECT
public:
    static constexpr char kContextName[] = "workbenchWindow";

    struct Hooks {
        // Ends the application ("退出青梭").
        std::function<void()> quit = {};
        // Folds the launcher when the workbench comes forward (the card and the workbench are
        // never both up).
        std::function<void()> foldLauncher = {};
        // Whether the launcher is showing (its intent matches are its own then).
        std::function<bool()> launcherShown = {};
    };

    // `deps.window` and `deps.acceptsIntents` are filled in here. `geometryFile`: where the
    // geometry is kept (empty: WorkbenchGeometry::defaultPath()).
    WorkbenchWindow(QQmlEngine* engine, WorkbenchDeps deps, Hooks hooks,
                    const QString& geometryFile = {}, QObject* parent = nullptr);
    ~WorkbenchWindow() override;

    // Shows the workbench (making its screen when there is none) and gives it the focus.
    Q_INVOKABLE void open();
    // Back to the capsule: remembers the geometry, hides the window, ends the screen.
    Q_INVOKABLE void close();
    bool isOpen() const;
    QQuickWindow* window() const;
    WorkbenchFrame* frame() const;
    QQuickItem* screen() const;

signals:
    void openChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect _rememberedGeometry() const;
    void _makeWindow();
    void _makeScreen();
    void _endScreen();
    void _remember();

    QPointer<QQmlEngine> _engine;
    WorkbenchDeps _deps;
    Hooks _hooks;
    QString _geometryFile;
    // Owned; made at the first opening, gone with this.
    QQuickWindow* _window = nullptr;
    QPointer<WorkbenchFrame> _frame;
    // A recording goes on while the screen comes and goes.
    WorkflowRecording* _recording = nullptr;
    QPointer<QQmlContext> _context;
    QPointer<QQuickItem> _screen;
};

} // namespace ks
