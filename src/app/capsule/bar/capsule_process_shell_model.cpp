#include "app/capsule/bar/capsule_process_shell_model.h"

#include "app/capsule/bar/capsule_native_window_ops.h"
#include "app/capsule/bar/pipe_service.h"
#include "app/core/log/ks_log.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/core/log/ui_debug_log.h"
#include "app/l10n/strings.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcCapsuleShell, "kestrova.capsule.shell")

namespace ks {

namespace {

const QString kCmd = QStringLiteral("cmd");

// Command fields of an unexpected JSON type count as absent; a malformed command must not
// cost the capsule its link, which the main process never offers again.
std::optional<QString> textField(const QVariantMap& m, const char* key) {
    const auto it = m.constFind(QLatin1String(key));
    if (it == m.cend() || it->isNull())
        return std::nullopt;
    if (it->typeId() != QMetaType::QString) {
        KSLog::w(QStringLiteral("capsule command: field %1 is not a text, ignored")
                     .arg(QLatin1String(key)));
        return std::nullopt;
    }
    return it->toString();
}

// The longest revert a timer in milliseconds can hold (about 24.8 days).
constexpr int kMaxRevertSeconds = std::numeric_limits<int>::max() / 1000;

std::optional<double> numberField(const QVariantMap& m, const char* key) {
    const auto it = m.constFind(QLatin1String(key));
    if (it == m.cend() || it->isNull())
        return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return it->toDouble();
    default:
        KSLog::w(QStringLiteral("capsule command: field %1 is not a number, ignored")
                     .arg(QLatin1String(key)));
        return std::nullopt;
    }
}

// A duration in whole seconds from the pipe, where any number may arrive: converting one
// outside the int range is undefined, so it is clamped first.
int durationField(const QVariantMap& m, const char* key, int fallback) {
    const double d = numberField(m, key).value_or(fallback);
    if (!std::isfinite(d))
        return fallback;
    return int(std::clamp(std::trunc(d), 0.0, double(kMaxRevertSeconds)));
}

std::optional<bool> boolField(const QVariantMap& m, const char* key) {
    const auto it = m.constFind(QLatin1String(key));
    if (it == m.cend() || it->isNull())
        return std::nullopt;
    if (it->typeId() != QMetaType::Bool) {
        KSLog::w(QStringLiteral("capsule command: field %1 is not true or false, ignored")
                     .arg(QLatin1String(key)));
        return std::nullopt;
    }
    return it->toBool();
}

qint64 systemClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

namespace {

CapsuleProcessShellModel::Deps processDeps() {
    CapsuleProcessShellModel::Deps deps;
    deps.pipe = &PipeService::instance();
    return deps;
}

} // namespace

CapsuleProcessShellModel::CapsuleProcessShellModel(QObject* parent)
    : CapsuleProcessShellModel(processDeps(), parent) {}

CapsuleProcessShellModel::CapsuleProcessShellModel(Deps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)),
      _ownedWindow(_deps.window ? nullptr : std::make_unique<CapsuleNativeWindowOps>()),
      _queue(_deps.window ? _deps.window : _ownedWindow.get(),
             [this](const QString& text) { _trace(text); }),
      _morph(_deps.timers ? _deps.timers : TimerSource::system(), this,
             _deps.clock ? _deps.clock : std::function<qint64()>(systemClock),
             [this] { emit radiiChanged(); }),
      _hoverTimer(_deps.timers ? _deps.timers : TimerSource::system(), this), _pipe(_deps.pipe) {
    if (!_deps.timers)
        _deps.timers = TimerSource::system();
    if (!_deps.window)
        _deps.window = _ownedWindow.get();
    if (!_deps.weatherOnLine)
        _deps.weatherOnLine = [] {
            return KSSettings::capWeather();
        };
    if (!_deps.now)
        _deps.now = [] {
            return QDateTime::currentDateTime();
        };
    _morph.jumpTo(capsuleShapeGeometry(CapsuleShape::line).radii);
    _clockTimer.setInterval(1000);
    QObject::connect(&_clockTimer, &QTimer::timeout, this, &CapsuleProcessShellModel::clockChanged);
}

CapsuleProcessShellModel::~CapsuleProcessShellModel() {
    stop();
}

void CapsuleProcessShellModel::_trace(const QString& text) const {
    qCDebug(lcCapsuleShell).noquote() << text;
    if (_deps.trace)
        _deps.trace(text);
    else
        UiDebugLog::append(QStringLiteral("[capsule] ") + text);
}

bool CapsuleProcessShellModel::_zh() const {
    return S::of(this).isZh();
}

void CapsuleProcessShellModel::start(QObject* window) {
    if (_started)
        return;
    _started = true;
    _shown = true;
    _window = qobject_cast<QWindow*>(window);
    if (auto* native = dynamic_cast<CapsuleNativeWindowOps*>(_ownedWindow.get()))
        native->setWindow(_window);
    _setExecutingAnimations(false, true);
    if (_pipe) {
        _pipe->setCommandHandler([this](const QVariantMap& m) { _onPipeCommand(m); });
        _pipe->connect();
    }
    // After the first frame, so the window the host made has its content before it is placed.
    _deps.timers->singleShot(0, this, [this] { _initWindow(); });
    _clockTimer.start();
}

void CapsuleProcessShellModel::_initWindow() {
    if (!_shown)
        return;
    const QSizeF line = capsuleShapeGeometry(CapsuleShape::line).size;
    CapsuleWindowOps* ops = _deps.window;
    // Runs in the window queue so a command that arrives meanwhile resizes after it.
    _queue.enqueue([this, ops, line](std::function<void()> next) {
        auto fail = [this](const QString& error) {
            KSLog::w(QStringLiteral("capsule window set-up failed: ") + error);
            _trace(QStringLiteral("initState err=") + error);
        };
        auto showWindow = [this, ops, next] {
            ops->show([this, next](const QString& error) {
                if (!error.isEmpty())
                    KSLog::w(QStringLiteral("capsule window show failed: ") + error);
                next();
            });
        };
        ops->setWindowSize(line.width(), line.height(), [=, this](const QString& e1) {
            if (!e1.isEmpty()) {
                fail(e1);
                showWindow();
                return;
            }
            ops->setTopCenter([=, this](const QString& e2) {
                if (!e2.isEmpty()) {
                    fail(e2);
                    showWindow();
                    return;
                }
                ops->readCenterX([=, this](double x, const QString& e3) {
                    if (!e3.isEmpty())
                        fail(e3);
                    else
                        _queue.setCenterX(x);
                    showWindow();
                });
            });
        });
    });
}

void CapsuleProcessShellModel::stop() {
    if (!_shown && !_started)
        return;
    _shown = false;
    _cancelAllTimers();
    _clockTimer.stop();
    _morph.stop();
    _setExecutingAnimations(false, false);
    _queue.clear();
    if (_pipe) {
        _pipe->setCommandHandler({});
        _pipe->disconnect();
    }
}

void CapsuleProcessShellModel::_cancelAllTimers() {
    for (auto& t : _reverts)
        t->cancel();
    _reverts.clear();
    _hoverTimer.cancel();
}

int CapsuleProcessShellModel::pendingRevertCount() const {
    return int(std::count_if(_reverts.begin(), _reverts.end(),
                             [](const auto& t) { return t->isPending(); }));
}

void CapsuleProcessShellModel::_onPipeCommand(const QVariantMap& m) {
    const QString cmd = textField(m, "cmd").value_or(QString());
    const bool zh = _zh();
    if (cmd == QLatin1String("hide")) {
        _setShape(CapsuleShape::line);
    } else if (cmd == QLatin1String("update_progress")) {
        if (const auto p = numberField(m, "progress"))
            _musicProgress = *p;
        emit contentChanged();
    } else if (cmd == QLatin1String("update_music")) {
        if (const auto v = textField(m, "title"))
            _musicTitle = *v;
        if (const auto v = textField(m, "artist"))
            _musicArtist = *v;
        if (const auto v = numberField(m, "progress"))
            _musicProgress = *v;
        if (const auto v = boolField(m, "playing"))
            _playing = *v;
        emit contentChanged();
    } else if (cmd == QLatin1String("update")) {
        _applyData(m);
    } else if (cmd == QLatin1String("render")) {
        const QString type = textField(m, "type").value_or(QStringLiteral("idle"));
        // What was asked for, not what it said: texts may be the user's own.
        _trace(QStringLiteral("render ") + type);
        const std::optional<QString> textValue = textField(m, "text");
        const QString text = textValue.value_or(QString());
        const bool hasText = textValue.has_value();
        if (type == QLatin1String("update")) {
            _applyData(m);
        } else if (type == QLatin1String("idle")) {
            _setShape(CapsuleShape::line);
        } else if (type == QLatin1String("carousel")) {
            _setShape(CapsuleShape::pill);
        } else if (type == QLatin1String("listening") || type == QLatin1String("voice")) {
            _voiceText = text;
            _statusShown = false;
            emit contentChanged();
            _setShape(CapsuleShape::pill);
        } else if (type == QLatin1String("executing") || type == QLatin1String("progress")) {
            _statusText =
                hasText ? text
                        : (zh ? QStringLiteral("执行中...") : QStringLiteral("Processing..."));
            _executing = true;
            _statusShown = false;
            emit contentChanged();
            _setShape(CapsuleShape::pill);
        } else if (type == QLatin1String("result") || type == QLatin1String("error")) {
            const bool ok = type == QLatin1String("result");
            _statusText = hasText ? text
                          : ok    ? (zh ? QStringLiteral("已完成") : QStringLiteral("Completed"))
                                  : (zh ? QStringLiteral("出错了") : QStringLiteral("Error"));
            _success = ok;
            _executing = false;
            _statusShown = true;
            emit contentChanged();
            _setShape(CapsuleShape::pill);
            _autoRevert(5);
        } else if (type == QLatin1String("status")) {
            _statusText = text;
            _success = boolField(m, "success").value_or(true);
            _executing = false;
            _statusShown = true;
            emit contentChanged();
            _setShape(CapsuleShape::pill);
            _autoRevert(durationField(m, "duration", 5));
        } else if (type == QLatin1String("notify")) {
            _notifyTitle = zh ? QStringLiteral("新消息") : QStringLiteral("New Message");
            _notifyText = text;
            _success = boolField(m, "success").value_or(true);
            _statusShown = false;
            emit contentChanged();
            _setShape(CapsuleShape::pill);
            _autoRevert(durationField(m, "duration", 8));
        } else if (type == QLatin1String("music")) {
            _musicTitle = textField(m, "title").value_or(QString());
            _musicArtist = textField(m, "artist").value_or(QString());
            _musicProgress = numberField(m, "progress").value_or(0);
            _playing = boolField(m, "playing").value_or(false);
            _statusShown = false;
            if (_displayed == CapsuleShape::line)
                _setShape(CapsuleShape::pill);
            emit contentChanged();
        }
    }
}

void CapsuleProcessShellModel::_applyData(const QVariantMap& m) {
    if (const auto city = textField(m, "city"))
        _city = *city;
    const QVariant weather = m.value(QStringLiteral("weather"));
    if (weather.typeId() == QMetaType::QVariantMap) {
        const QVariantMap w = weather.toMap();
        // A number is as good as a text for a temperature.
        const QVariant temp = w.value(QStringLiteral("temp"));
        if (temp.typeId() == QMetaType::QString)
            _temperature = temp.toString();
        else if (const auto n = numberField(w, "temp"))
            _temperature = QString::number(*n);
        if (const auto desc = textField(w, "desc"))
            _weatherDesc = *desc;
    }
    emit contentChanged();
}

void CapsuleProcessShellModel::_autoRevert(int seconds) {
    auto timer = std::make_unique<CancellableTimer>(_deps.timers, this);
    timer->start(std::clamp(seconds, 0, kMaxRevertSeconds) * 1000, [this] {
        if (_displayed == CapsuleShape::pill)
            _setShape(CapsuleShape::line);
    });
    // Fired timers are pruned as new ones come.
    std::erase_if(_reverts, [](const auto& t) { return !t->isPending(); });
    _reverts.push_back(std::move(timer));
}

void CapsuleProcessShellModel::_setExecutingAnimations(bool flow, bool breathing) {
    if (flow == _flowRunning && breathing == _breathingRunning)
        return;
    _flowRunning = flow;
    _breathingRunning = breathing;
    emit animationsChanged();
}

void CapsuleProcessShellModel::_setShape(CapsuleShape target) {
    _requested = target;
    // An outcome is shown once; a later hover opens the pill with the overview instead.
    if (target == CapsuleShape::line && _statusShown) {
        _statusShown = false;
        emit contentChanged();
    }
    _cancelAllTimers();
    if (target == CapsuleShape::pill) {
        const bool flow = _flowRunning || _executing || _playing;
        _setExecutingAnimations(flow, false);
        if (_displayed != CapsuleShape::pill) {
            ++_entranceSerial;
            emit entranceRequested();
        }
    } else {
        _setExecutingAnimations(false, true);
    }
    const QSizeF size = capsuleShapeGeometry(target).size;
    if (size.height() >= _targetSize.height()) {
        _resizeAndAlign(target, [this, target] {
            if (_shown && target == _requested)
                _display(target);
        });
    } else {
        _display(target);
        _resizeAndAlign(target, {});
    }
}

void CapsuleProcessShellModel::_display(CapsuleShape shape) {
    if (_displayed == shape)
        return;
    _displayed = shape;
    emit shapeChanged();
    emit contentChanged();
}

void CapsuleProcessShellModel::_resizeAndAlign(CapsuleShape target, std::function<void()> done) {
    const CapsuleShapeGeometry geo = capsuleShapeGeometry(target);
    const bool growing = _targetSize.height() < geo.size.height();
    _targetSize = geo.size;
    const CapsuleRadii start = _morph.current();
    _morph.stop();
    _queue.resize(geo.size, [this, growing, start, geo, done = std::move(done)] {
        if (growing) {
            _morph.run(start, geo.radii, true, [this] { _queue.resize(_targetSize); });
        } else {
            // Straight to the new corners: a line keeps the line's radii, so the next growth
            // morphs again from them.
            _morph.jumpTo(geo.radii);
        }
        if (done)
            done();
    });
}

QString CapsuleProcessShellModel::pillContent() const {
    if (_executing)
        return QStringLiteral("executing");
    // The outcome of the last task is what the user waits for; it outranks the music.
    if (_statusShown)
        return QStringLiteral("status");
    if (_playing)
        return QStringLiteral("playing");
    if (!_voiceText.isEmpty())
        return QStringLiteral("voice");
    if (!_notifyText.isEmpty())
        return QStringLiteral("notification");
    return QStringLiteral("overview");
}

QString CapsuleProcessShellModel::statusLine() const {
    if (!_statusText.isEmpty())
        return _statusText;
    if (_success)
        return _zh() ? QStringLiteral("已完成") : QStringLiteral("Completed");
    return _zh() ? QStringLiteral("出错了") : QStringLiteral("Error");
}

QString CapsuleProcessShellModel::executingText() const {
    if (!_statusText.isEmpty())
        return _statusText;
    return _zh() ? QStringLiteral("执行中...") : QStringLiteral("Processing...");
}

double CapsuleProcessShellModel::musicProgressShown() const {
    return std::clamp(_musicProgress, 0.0, 1.0);
}

QString CapsuleProcessShellModel::weatherText() const {
    // No reading is shown as none, never as fine weather.
    return _weatherDesc.isEmpty() ? QStringLiteral("—") : _weatherDesc;
}

QString CapsuleProcessShellModel::temperatureText() const {
    return _temperature.isEmpty() || _temperature == QLatin1String("--")
               ? QString()
               : _temperature + QStringLiteral("°");
}

bool CapsuleProcessShellModel::lineShowsTemperature() const {
    return _temperature != QLatin1String("--") && _deps.weatherOnLine();
}

QString CapsuleProcessShellModel::clockText() const {
    return formatClock(_deps.now());
}

QString CapsuleProcessShellModel::dateText() const {
    return formatDate(_deps.now());
}

QString CapsuleProcessShellModel::formatClock(const QDateTime& t) {
    return t.toString(QStringLiteral("HH:mm"));
}

QString CapsuleProcessShellModel::formatDate(const QDateTime& t) {
    static const char16_t* const kWeekdays[] = {u"周一", u"周二", u"周三", u"周四",
                                                u"周五", u"周六", u"周日"};
    const QDate d = t.date();
    return QString::fromUtf16(kWeekdays[d.dayOfWeek() - 1]) + QLatin1Char(' ') +
           QString::number(d.month()) + QLatin1Char('/') + QString::number(d.day());
}

void CapsuleProcessShellModel::pointerEntered() {
    _hoverTimer.start(kHoverOpenMs, [this] {
        if (!_shown)
            return;
        _hovered = true;
        emit hoveredChanged();
        if (_displayed == CapsuleShape::line && !_hoverExpanded) {
            _hoverExpanded = true;
            _setShape(CapsuleShape::pill);
        }
    });
}

void CapsuleProcessShellModel::pointerExited() {
    _hoverTimer.start(kHoverCloseMs, [this] {
        _hovered = false;
        emit hoveredChanged();
        if (_hoverExpanded) {
            _hoverExpanded = false;
            _setShape(CapsuleShape::line);
        }
    });
}

void CapsuleProcessShellModel::pressedOnPill() {
    _hoverTimer.cancel();
    _hovered = false;
    _hoverExpanded = false;
    emit hoveredChanged();
    if (_displayed != CapsuleShape::line)
        _setShape(CapsuleShape::line);
}

void CapsuleProcessShellModel::temperatureClicked() {
    if (lineShowsTemperature())
        _setShape(CapsuleShape::pill);
}

void CapsuleProcessShellModel::musicButton(const QString& id) {
    if (id != QLatin1String("prev") && id != QLatin1String("play_pause") &&
        id != QLatin1String("next"))
        return;
    if (_pipe)
        _pipe->send(
            QVariantMap{{kCmd, QStringLiteral("button_click")}, {QStringLiteral("id"), id}});
}

} // namespace ks
