#pragma once

#include "app/capsule/bar/cancellable_timer.h"
#include "app/capsule/bar/capsule_radius_morph.h"
#include "app/capsule/bar/capsule_shape.h"
#include "app/capsule/bar/capsule_window_queue.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

class QWindow;

namespace ks {

class PipeService;
class TimerSource;

// The state of the capsule bar in the capsule process: what each pipe command does, the shape
// it shows (line or pill) with the window resizing and corner morphing that go with a change,
// the hover and click rules and what each shape shows. The view only draws what it says.
class CapsuleProcessShellModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString shape READ shape NOTIFY shapeChanged)
    Q_PROPERTY(bool isPill READ isPill NOTIFY shapeChanged)
    Q_PROPERTY(QString pillContent READ pillContent NOTIFY contentChanged)
    Q_PROPERTY(bool executing READ executing NOTIFY contentChanged)
    Q_PROPERTY(QString executingText READ executingText NOTIFY contentChanged)
    Q_PROPERTY(bool success READ success NOTIFY contentChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY contentChanged)
    Q_PROPERTY(QString musicTitle READ musicTitle NOTIFY contentChanged)
    Q_PROPERTY(QString musicArtist READ musicArtist NOTIFY contentChanged)
    Q_PROPERTY(double musicProgress READ musicProgressShown NOTIFY contentChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY contentChanged)
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY contentChanged)
    Q_PROPERTY(QString notifyTitle READ notifyTitle NOTIFY contentChanged)
    Q_PROPERTY(QString notifyText READ notifyText NOTIFY contentChanged)
    Q_PROPERTY(QString temperature READ temperature NOTIFY contentChanged)
    Q_PROPERTY(QString weatherText READ weatherText NOTIFY contentChanged)
    // "18°", or empty while there is no reading.
    Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY contentChanged)
    Q_PROPERTY(bool lineShowsTemperature READ lineShowsTemperature NOTIFY contentChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY clockChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(double radiusTop READ radiusTop NOTIFY radiiChanged)
    Q_PROPERTY(double radiusBottom READ radiusBottom NOTIFY radiiChanged)
    Q_PROPERTY(bool flowRunning READ flowRunning NOTIFY animationsChanged)
    Q_PROPERTY(bool breathingRunning READ breathingRunning NOTIFY animationsChanged)
    Q_PROPERTY(int entranceSerial READ entranceSerial NOTIFY entranceRequested)

public:
    static constexpr int kHoverOpenMs = 120;
    static constexpr int kHoverCloseMs = 150;

    struct Deps {
        CapsuleWindowOps* window = nullptr;        // required
        TimerSource* timers = nullptr;             // null: the event loop's
        std::function<qint64()> clock;             // monotonic ms; empty: the system's
        PipeService* pipe = nullptr;               // null: no link (tests drive _onPipeCommand)
        std::function<bool()> weatherOnLine;       // empty: the cap_weather setting
        std::function<QDateTime()> now;            // empty: the local time
        std::function<void(const QString&)> trace; // empty: the UI debug log
    };

    // As QML creates it: the host's window channel, PipeService::instance(), real timers.
    explicit CapsuleProcessShellModel(QObject* parent = nullptr);
    CapsuleProcessShellModel(Deps deps, QObject* parent = nullptr);
    ~CapsuleProcessShellModel() override;

    // When the shell is first shown: starts breathing, connects the pipe, then after the first
    // frame sizes the window as a line at the top centre and shows it. `window` is the one the
    // shell lives in (may be null in tests).
    Q_INVOKABLE void start(QObject* window = nullptr);
    // When the shell goes away: timers, animations, the link.
    Q_INVOKABLE void stop();

    // Pointer and clicks, as the view reports them.
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void pressedOnPill();
    Q_INVOKABLE void temperatureClicked();
    Q_INVOKABLE void musicButton(const QString& id);

    // One decoded pipe command.
    void _onPipeCommand(const QVariantMap& message);
    void _setShape(CapsuleShape target);
    void _autoRevert(int seconds);

    CapsuleShape displayedShape() const { return _displayed; }
    CapsuleShape requestedShape() const { return _requested; }
    QString shape() const { return QString::fromLatin1(capsuleShapeName(_displayed)); }
    bool isPill() const { return _displayed == CapsuleShape::pill; }
    QString pillContent() const;
    bool executing() const { return _executing; }
    QString executingText() const;
    QString statusText() const { return _statusText; }
    // The text of the "status" content: the status text, else the default for its outcome.
    QString statusLine() const;
    bool success() const { return _success; }
    QString musicTitle() const { return _musicTitle; }
    QString musicArtist() const { return _musicArtist; }
    double musicProgress() const { return _musicProgress; }
    double musicProgressShown() const;
    bool playing() const { return _playing; }
    QString voiceText() const { return _voiceText; }
    QString notifyTitle() const { return _notifyTitle; }
    QString notifyText() const { return _notifyText; }
    QString temperature() const { return _temperature; }
    QString weatherDescription() const { return _weatherDesc; }
    QString city() const { return _city; }
    QString weatherText() const;
    QString temperatureText() const;
    bool lineShowsTemperature() const;
    QString clockText() const;
    QString dateText() const;
    bool hovered() const { return _hovered; }
    bool hoverExpanded() const { return _hoverExpanded; }
    double radiusTop() const { return _morph.current().top; }
    double radiusBottom() const { return _morph.current().bottom; }
    bool flowRunning() const { return _flowRunning; }
    bool breathingRunning() const { return _breathingRunning; }
    int entranceSerial() const { return _entranceSerial; }
    int pendingRevertCount() const;
    QSizeF targetSize() const { return _targetSize; }
    const CapsuleWindowQueue& windowQueue() const { return _queue; }

    // "HH:mm", and "周一 3/7" (weekday, month/day without leading zeros).
    static QString formatClock(const QDateTime& t);
    static QString formatDate(const QDateTime& t);

signals:
    void shapeChanged();
    void contentChanged();
    void clockChanged();
    void hoveredChanged();
    void radiiChanged();
    void animationsChanged();
    void entranceRequested();

private:
    void _display(CapsuleShape shape);
    void _resizeAndAlign(CapsuleShape target, std::function<void()> done);
    void _applyData(const QVariantMap& message);
    void _setExecutingAnimations(bool flow, bool breathing);
    void _cancelAllTimers();
    void _initWindow();
    bool _zh() const;
    void _trace(const QString& text) const;

    Deps _deps;
    std::unique_ptr<CapsuleWindowOps> _ownedWindow;
    QPointer<QWindow> _window;
    CapsuleWindowQueue _queue;
    CapsuleRadiusMorph _morph;
    CancellableTimer _hoverTimer;
    QPointer<PipeService> _pipe;
    std::vector<std::unique_ptr<CancellableTimer>> _reverts;
    QTimer _clockTimer;
    bool _started = false;
    bool _shown = false; // between start() and stop()

    CapsuleShape _displayed = CapsuleShape::line;
    CapsuleShape _requested = CapsuleShape::line;
    QSizeF _targetSize{138, 23};
    bool _executing = false;
    QString _statusText;
    // A status, result or error is on show until the capsule folds back into the line.
    bool _statusShown = false;
    bool _success = true;
    QString _musicTitle;
    QString _musicArtist;
    double _musicProgress = 0;
    bool _playing = false;
    QString _temperature = QStringLiteral("--");
    QString _weatherDesc;
    QString _city;
    QString _notifyTitle;
    QString _notifyText;
    QString _voiceText;
    bool _hovered = false;
    bool _hoverExpanded = false;
    bool _flowRunning = false;
    bool _breathingRunning = false;
    int _entranceSerial = 0;
};

} // namespace ks
