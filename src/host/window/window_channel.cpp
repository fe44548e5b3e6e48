/*
 * Answers host-side calls on the kestrova/window and kestrova/hitregion channels. The constructor
 * binds one handler per channel; handleWindow picks a private handler by method name, and each
 * handler reads its arguments through Args, acts on the native window through the Deps ops and
 * screens, and writes flags into the shared WindowState. The window handle is fetched from
 * Deps::window on every call, so a call made while there is no native window still updates state
 * but touches no window. Capsule calls turn their arguments into a command string and hand it to
 * the CapsuleOutbox. Blur-guard deadlines use Deps::now when it is set, else DebugLog::tickMs.
 */
#include "host/window/window_channel.h"

#include "host/capsule_link/capsule_outbox.h"
#include "host/capsule_link/capsule_render_command.h"
#include "host/debug_log.h"
#include "host/window/window_placement.h"
#include "host/window/window_state.h"

#include <QVariantMap>
#include <cmath>
#include <limits>

namespace ks {

namespace {

using platform::Rect;

// Reads one argument map. A key of the wrong kind counts as absent (the application sends
// the kinds the table names; anything else is a caller error and gets the default).
class Args {
public:
    // A non-map argument, such as null or a list, becomes an empty map, so every reader then
    // returns its fallback.
    explicit Args(const QVariant& v)
        : _map(v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap()) {}

    // double and number: any numeric value, as a floating-point number.
    double number(const char* key, double fallback = 0.0) const {
        const QVariant v = _map.value(QLatin1String(key));
        // Only numeric type ids count: a string such as "5" or a bool gives the fallback, and so
        // does NaN or infinity.
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const double d = v.toDouble();
            return std::isfinite(d) ? d : fallback;
        }
        default:
            return fallback;
        }
    }
    // Truncates toward zero, then clamps to the int range: 2.9 gives 2, -2.9 gives -2, and 1e12
    // gives INT_MAX.
    int integer(const char* key, int fallback = 0) const {
        const double d = number(key, fallback);
        return static_cast<int>(std::clamp(std::trunc(d), double(std::numeric_limits<int>::min()),
                                           double(std::numeric_limits<int>::max())));
    }
    // Only a real bool is read; 0 or 1 sent as numbers gives the fallback.
    bool boolean(const char* key, bool fallback) const {
        const QVariant v = _map.value(QLatin1String(key));
        return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
    }
    bool has(const char* key) const { return _map.contains(QLatin1String(key)); }
    // Anything that is not a string gives nullopt rather than an empty string, so callers can tell
    // a missing value apart.
    std::optional<std::string> text(const char* key) const {
        const QVariant v = _map.value(QLatin1String(key));
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v.toString().toStdString();
    }

private:
    QVariantMap _map;
};

// std::round rounds halves away from zero, so 10.5 gives 11 and -10.5 gives -11; the result is
// then clamped to the int range.
int roundToInt(double v) {
    return static_cast<int>(std::clamp(std::round(v), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

const char* trueFalse(bool b) {
    return b ? "true" : "false";
}

} // namespace

WindowChannel::WindowChannel(ChannelHub* hub, Deps deps, QObject* parent)
    : QObject(parent), _d(std::move(deps)),
      _window(hub, QStringLiteral("kestrova/window"), ChannelSide::Host),
      _hitRegion(hub, QStringLiteral("kestrova/hitregion"), ChannelSide::Host) {
    // The handlers capture this, and the channel object is their context.
    _hitRegion.setMethodCallHandler(
        this, [this](const MethodCall& call, const Reply& reply) { reply(handleHitRegion(call)); });
    _window.setMethodCallHandler(
        this, [this](const MethodCall& call, const Reply& reply) { reply(handleWindow(call)); });
}

WindowChannel::~WindowChannel() {
    // The handlers are cleared in the destructor body, which runs before the members _d, _window
    // and _hitRegion are destroyed.
    _window.clearMethodCallHandler();
    _hitRegion.clearMethodCallHandler();
}

std::uint64_t WindowChannel::_now() const {
    return _d.now ? _d.now() : DebugLog::tickMs();
}

// Names are compared in turn; an unknown name gets notImplemented, and every known name gets a
// reply at once.
MethodResult WindowChannel::handleWindow(const MethodCall& call) {
    const QString& m = call.method;
    if (m == QLatin1String("setTopCenter"))
        return _setTopCenter();
    if (m == QLatin1String("setDesktopBounds"))
        return _setDesktopBounds();
    if (m == QLatin1String("setLayered"))
        return _setLayered();
    if (m == QLatin1String("setClickThrough"))
        return _setClickThrough(call);
    if (m == QLatin1String("setWindowSize"))
        return _setWindowSize(call);
    if (m == QLatin1String("setWindowBounds"))
        return _setWindowBounds(call);
    if (m == QLatin1String("setWindowRegion"))
        return _setWindowRegion();
    if (m == QLatin1String("setBlurGuard"))
        return _setBlurGuard(call);
    if (m == QLatin1String("setBlurHide"))
        return _setBlurHide(call);
    if (m == QLatin1String("setAlwaysOnTop"))
        return _setAlwaysOnTop(call);
    if (m == QLatin1String("setTrayBehaviour"))
        return _setTrayBehaviour(call);
    if (m == QLatin1String("hideOffScreen"))
        return _hideOffScreen();
    if (m == QLatin1String("showFromIdle"))
        return _showFromIdle();
    if (m == QLatin1String("showCapsuleWindow"))
        return _showCapsuleWindow(call);
    if (m == QLatin1String("hideCapsuleWindow"))
        return _hideCapsuleWindow();
    if (m == QLatin1String("sendCapsuleCommand"))
        return _sendCapsuleCommand(call);
    return MethodResult::notImplemented();
}

// For example, x=10.4, y=20, w=100, h=30 gives hit (10,20)-(110,50) and an input region of
// (10,20,111,51).
MethodResult WindowChannel::handleHitRegion(const MethodCall& call) {
    if (call.method != QLatin1String("set"))
        return MethodResult::notImplemented();
    const Args a(call.arguments);
    const double x = a.number("x");
    const double y = a.number("y");
    const double w = a.number("w");
    const double h = a.number("h");
    // A missing key reads as 0, so a call without a width or height changes nothing but is still
    // answered with success.
    if (w > 1 && h > 1) {
        const Rect hit{roundToInt(x), roundToInt(y), roundToInt(x + w), roundToInt(y + h)};
        // The hit rect is stored even when there is no window to apply it to.
        _d.state->setHitRect(hit);
        if (_d.isCapsule)
            DebugLog::format("[KS] CAP setHitRegion: (%ld,%ld)-(%ld,%ld)", long(hit.left),
                             long(hit.top), long(hit.right), long(hit.bottom));
        if (const platform::WindowHandle win = _d.window())
            // Hit testing counts the right and bottom edges as inside.
            _d.ops->setInputRegion(win, Rect{hit.left, hit.top, hit.right + 1, hit.bottom + 1});
    }
    return MethodResult::success();
}

// Centres the window in the work area of the nearest monitor, at its top. For example, a work area
// with left 0 and width 1920 and a window 720 wide gives x=600. Odd leftovers are lost to integer
// division. With no window or monitor the call does nothing.
MethodResult WindowChannel::_setTopCenter() {
    const platform::WindowHandle win = _d.window();
    const std::optional<Rect> rect = win ? _d.ops->frameRect(win) : std::nullopt;
    if (!rect)
        return MethodResult::success();
    const std::optional<platform::Monitor> mon = _d.screens->nearestTo(*rect);
    if (!mon)
        return MethodResult::success();
    _d.ops->move(win, {mon->work.left + (mon->work.width() - rect->width()) / 2, mon->work.top});
    return MethodResult::success();
}

MethodResult WindowChannel::_setDesktopBounds() {
    const platform::WindowHandle win = _d.window();
    const std::optional<Rect> rect = win ? _d.ops->frameRect(win) : std::nullopt;
    const std::optional<platform::Monitor> mon = rect ? _d.screens->nearestTo(*rect) : std::nullopt;
    if (!mon)
        return MethodResult::error(QStringLiteral("NO_MONITOR"),
                                   QStringLiteral("Cannot get monitor info"));
    const double s = _d.ops->scale(win) > 0 ? _d.ops->scale(win) : 1.0;
    return MethodResult::success(QVariantMap{
        {QStringLiteral("width"), mon->work.width() / s},
        {QStringLiteral("height"), mon->work.height() / s},
        {QStringLiteral("x"), mon->work.left / s},
        {QStringLiteral("y"), mon->work.top / s},
    });
}

MethodResult WindowChannel::_setLayered() {
    if (const platform::WindowHandle win = _d.window())
        _d.ops->enablePerPixelTransparency(win);
    return MethodResult::success();
}

MethodResult WindowChannel::_setClickThrough(const MethodCall& call) {
    const bool enabled = Args(call.arguments).boolean("enabled", false);
    // The flag is kept in state whether or not a window exists.
    _d.state->clickThrough = enabled;
    if (const platform::WindowHandle win = _d.window())
        _d.ops->setClickThrough(win, enabled);
    return MethodResult::success();
}

// The size is logical and is multiplied by the window's scale: w=400, h=64 at scale 1.25 gives
// 500x80. sizeSet is set only when a resize is attempted.
MethodResult WindowChannel::_setWindowSize(const MethodCall& call) {
    const Args a(call.arguments);
    const double w = a.number("w");
    const double h = a.number("h");
    DebugLog::format("[KS] setWindowSize: w=%.1f h=%.1f", w, h);
    const platform::WindowHandle win = _d.window();
    if (!(w > 0 && h > 0) || !win)
        return MethodResult::success();
    _d.state->sizeSet = true;
    const double s = _d.ops->scale(win);
    const int pw = roundToInt(w * s);
    const int ph = roundToInt(h * s);
    const bool ok = _d.ops->resize(win, pw, ph);
    const Rect after = _d.ops->frameRect(win).value_or(Rect{});
    DebugLog::format("[KS] setWindowSize: -> %dx%d r=%d err=%lu after=(%d,%d,%d,%d)", pw, ph,
                     ok ? 1 : 0, 0ul, after.left, after.top, after.right, after.bottom);
    return MethodResult::success();
}

// The position is scaled too: x=10, y=10, w=1280, h=720 at scale 1.5 gives the rect
// (15,15,1935,1095).
MethodResult WindowChannel::_setWindowBounds(const MethodCall& call) {
    const Args a(call.arguments);
    const double x = a.number("x");
    const double y = a.number("y");
    const double w = a.number("w");
    const double h = a.number("h");
    const platform::WindowHandle win = _d.window();
    if (!(w > 0 && h > 0) || !win)
        return MethodResult::success();
    _d.state->sizeSet = true;
    const double s = _d.ops->scale(win);
    const int px = roundToInt(x * s);
    const int py = roundToInt(y * s);
    const int pw = roundToInt(w * s);
    const int ph = roundToInt(h * s);
    const bool ok = _d.ops->setGeometry(win, Rect{px, py, px + pw, py + ph});
    const Rect after = _d.ops->frameRect(win).value_or(Rect{});
    DebugLog::format("[KS] setWindowBounds: move=%d pos=(%d,%d) size=%dx%d err=%lu "
                     "after=(%d,%d,%d,%d)",
                     ok ? 1 : 0, px, py, pw, ph, 0ul, after.left, after.top, after.right,
                     after.bottom);
    return MethodResult::success();
}

// Arguments are ignored; the shape is always cleared, so the whole window takes input again.
MethodResult WindowChannel::_setWindowRegion() {
    if (const platform::WindowHandle win = _d.window())
        _d.ops->clearWindowShape(win);
    DebugLog::line("[KS] setWindowRegion: null -> full window");
    return MethodResult::success();
}

// Turns a length into a deadline: with now=5000 and ms=300, blurGuard becomes 5300. A missing,
// zero or negative ms clears the guard to 0, and a fractional ms is truncated first.
MethodResult WindowChannel::_setBlurGuard(const MethodCall& call) {
    const int ms = Args(call.arguments).integer("ms", 0);
    if (ms > 0) {
        _d.state->blurGuard = _now() + static_cast<std::uint64_t>(ms);
        DebugLog::format("[KS] setBlurGuard: %d ms", ms);
    } else {
        _d.state->blurGuard = 0;
    }
    return MethodResult::success();
}

MethodResult WindowChannel::_setBlurHide(const MethodCall& call) {
    // A missing or non-bool value turns blur hiding on.
    const bool enabled = Args(call.arguments).boolean("enabled", true);
    _d.state->blurHide = enabled;
    DebugLog::format("[KS] setBlurHide: %s", trueFalse(enabled));
    return MethodResult::success();
}

// Each call sets both flags, and a missing key means true. HostWindow::eventFilter reads them on
// Close and minimise unless KS_CLOSE_TO_TRAY or KS_MINIMIZE_TO_TRAY is set.
MethodResult WindowChannel::_setTrayBehaviour(const MethodCall& call) {
    const Args args(call.arguments);
    _d.state->closeToTray = args.boolean("close", true);
    _d.state->minimizeToTray = args.boolean("minimize", true);
    DebugLog::format("[KS] setTrayBehaviour: close=%s minimize=%s",
                     trueFalse(_d.state->closeToTray), trueFalse(_d.state->minimizeToTray));
    return MethodResult::success();
}

MethodResult WindowChannel::_setAlwaysOnTop(const MethodCall& call) {
    const bool onTop = Args(call.arguments).boolean("onTop", true);
    if (const platform::WindowHandle win = _d.window())
        _d.ops->setTopMost(win, onTop);
    DebugLog::format("[KS] setAlwaysOnTop: %s", trueFalse(onTop));
    return MethodResult::success();
}

MethodResult WindowChannel::_hideOffScreen() {
    const platform::WindowHandle win = _d.window();
    const std::optional<Rect> rect = win ? _d.ops->frameRect(win) : std::nullopt;
    if (!rect)
        return MethodResult::success();
    // Parked, not hidden: the surface keeps rendering and comes back without a flash.
    const int w = rect->width() <= 2 ? 720 : rect->width();
    const int h = rect->height() <= 2 ? 530 : rect->height();
    // A side of 2 px or less is replaced by 720x530, so the parked window keeps a usable size when
    // it is moved back. It stays topmost.
    const bool ok = _d.ops->setGeometry(win, Rect{-32000, -32000, -32000 + w, -32000 + h});
    _d.ops->setTopMost(win, true);
    DebugLog::format("[KS] hideOffScreen: keep size %dx%d r=%d err=%lu", w, h, ok ? 1 : 0, 0ul);
    return MethodResult::success();
}

// Order matters: the card is placed under the cursor, shown without activation, raised and fitted
// to its monitor. The state is then reset, and only after that is the window forced to the
// foreground and focused.
MethodResult WindowChannel::_showFromIdle() {
    DebugLog::line("[KS] showFromIdle called");
    const platform::WindowHandle win = _d.window();
    // A stale handle whose window is gone leaves the call without effect.
    if (!win || !_d.ops->exists(win))
        return MethodResult::success();
    const double s = _d.ops->scale(win);
    const WindowPlacement::Size size =
        WindowPlacement::cardSize(s, _d.state->sizeSet, _d.ops->frameRect(win));
    const platform::Point pos = WindowPlacement::cardPosition(_d.screens->underCursor(), size);
    _d.ops->setGeometry(win, Rect{pos.x, pos.y, pos.x + size.width, pos.y + size.height});
    _d.ops->show(win, false);
    _d.ops->raise(win);
    WindowPlacement::fitToMonitor(*_d.ops, *_d.screens, win);
    DebugLog::format("[KS] showFromIdle: pos=(%d,%d) size=%dx%d dpi=%.1f", pos.x, pos.y, size.width,
                     size.height, s * 96.0);
    const Rect client = _d.ops->frameRect(win).value_or(Rect{});
    DebugLog::format("[KS] showFromIdle: client=%dx%d", client.width(), client.height());

    // The 10 s blur guard stops focus changes during the show from counting as the user leaving.
    // cardExpanded must be true for HostWindow::_onFocusRetry to retry.
    const std::uint64_t now = _now();
    _d.state->blurGuard = now + 10000;
    _d.state->collapseDispatched = false;
    _d.state->shownAt = now;
    _d.state->comboActive = false;
    _d.state->cardExpanded = true;
    DebugLog::line("[KS] showFromIdle: card_expanded=1 (ever_activated left for WM_ACTIVATE)");

    _d.ops->forceForeground(win);
    _d.ops->focus(win);
    // With the count at zero, _onFocusRetry refocuses at most three times: at 500, 700 and 900 ms.
    _d.state->focusRetries = 0;
    if (_d.armFocusRetry)
        _d.armFocusRetry(500);
    return MethodResult::success();
}

// Missing fields become an empty string, 0 or false, and duration is truncated. The command goes
// to the capsule link when one exists, else to the queue.
MethodResult WindowChannel::_showCapsuleWindow(const MethodCall& call) {
    const Args a(call.arguments);
    CapsuleRender r;
    r.type = a.text("type").value_or(std::string());
    r.title = a.text("title").value_or(std::string());
    r.artist = a.text("artist").value_or(std::string());
    r.text = a.text("text").value_or(std::string());
    r.progress = a.number("progress");
    r.playing = a.boolean("playing", false);
    r.success = a.boolean("success", false);
    r.duration = a.integer("duration", 0);
    DebugLog::format("[KS] showCapsuleWindow called, type=%s", r.type.c_str());
    _d.capsule->send(buildCapsuleRenderCommand(r));
    return MethodResult::success();
}

MethodResult WindowChannel::_hideCapsuleWindow() {
    // Hiding is sent as the idle command; the capsule window is not touched here.
    _d.capsule->send(capsuleIdleCommand());
    return MethodResult::success();
}

MethodResult WindowChannel::_sendCapsuleCommand(const MethodCall& call) {
    // The json text is forwarded unchanged. A missing or non-string json sends nothing, and the
    // call still answers success.
    if (const std::optional<std::string> json = Args(call.arguments).text("json"))
        _d.capsule->send(*json);
    return MethodResult::success();
}

} // namespace ks
