/*
 * Bridges global hotkeys and the kestrova/hotkey channel: dispatch() turns a hotkey id into a call
 * toward the application after the blacklist and pause checks, and call() forwards any method.
 * Both send only while the shared WindowState reports hotkeyChannelReady. Incoming calls configure
 * hotkeys or write cardExpanded into that state. close() detaches the handler, and the destructor
 * calls it.
 */
#include "host/keys/hotkey_channel.h"

#include "host/debug_log.h"
#include "host/env_switch.h"
#include "host/window/window_state.h"

#include <QString>
#include <cstdlib>

namespace ks {

namespace {

// Strips only spaces, not tabs; a string of spaces alone gives an empty result.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Titles are read as the system gives them; the blacklist looks at the first 256 UTF-16 units.
std::string clippedTitle(const std::string& title) {
    return QString::fromStdString(title).left(256).toStdString();
}

} // namespace

HotkeyChannel::HotkeyChannel(ChannelHub* hub, Deps deps, QObject* parent)
    : QObject(parent), _channel(hub, QStringLiteral("kestrova/hotkey"), ChannelSide::Host),
      _d(std::move(deps)) {
    _channel.setMethodCallHandler(
        this, [this](const MethodCall& call, const Reply& reply) { _onCall(call, reply); });
}

HotkeyChannel::~HotkeyChannel() {
    close();
}

void HotkeyChannel::close() {
    _channel.clearMethodCallHandler();
}

// Unknown ids give nullptr, which makes dispatch() refuse the action.
const char* HotkeyChannel::actionName(int id) {
    switch (id) {
    case ToggleCapsule:
        return "toggle_capsule";
    case ShowMain:
        return "show_main";
    case Quit:
        return "quit";
    case VoiceInput:
        return "voice_input";
    case ScreenshotOcr:
        return "screenshot_ocr";
    case AiChat:
        return "ai_chat";
    case EscCollapse:
        return "esc_collapse";
    default:
        return nullptr;
    }
}

// Substring match against each comma-separated entry: the list "Game, Video" matches the title "My
// Video Player" through the entry Video; empty entries match nothing.
bool HotkeyChannel::titleBlacklisted(const std::string& title, const std::string& list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string part = trimmed(list.substr(start, end - start));
        if (!part.empty() && title.find(part) != std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

bool HotkeyChannel::dispatch(int id) {
    const platform::WindowHandle fg = _d.foreground ? _d.foreground->foreground() : 0;
    // Read on every dispatch, so a changed variable applies from the next press; an unset or empty
    // value, or no foreground window, skips the check.
    const char* blacklist = std::getenv("KS_HOTKEY_BLACKLIST");
    if (blacklist && *blacklist && fg &&
        titleBlacklisted(clippedTitle(_d.foreground->title(fg)), blacklist))
        return false;
    // With the pause switch on, every action except quit and Esc collapse fires only while this
    // process's own window is in front; without a known own window the check passes.
    if (id != Quit && id != EscCollapse && envSwitchOn("KS_HOTKEY_PAUSE_BLUR")) {
        const platform::WindowHandle self = _d.window ? _d.window() : 0;
        if (self && fg != self)
            return false;
    }
    const char* name = actionName(id);
    // A valid action is still refused until the application side has marked the channel ready.
    if (!name || !_d.state->hotkeyChannelReady)
        return false;
    _channel.invokeMethod(QString::fromLatin1(name));
    return true;
}

// Sends any method name and argument as given, without the filters of dispatch().
bool HotkeyChannel::call(const QString& method, const QVariant& argument) {
    if (!_d.state->hotkeyChannelReady)
        return false;
    _channel.invokeMethod(method, argument);
    return true;
}

// Full screen means the foreground rectangle covers the nearest monitor's bounds on all four
// sides: a rect from -8,-8 to 1928,1088 on a 0,0 to 1920,1080 monitor counts.
bool HotkeyChannel::foregroundIsFullScreen() const {
    if (!_d.foreground || !_d.screens)
        return false;
    const platform::WindowHandle fg = _d.foreground->foreground();
    const std::optional<platform::Rect> r = fg ? _d.foreground->rect(fg) : std::nullopt;
    if (!r)
        return false;
    const std::optional<platform::Monitor> m = _d.screens->nearestTo(*r);
    if (!m)
        return false;
    return r->left <= m->bounds.left && r->top <= m->bounds.top && r->right >= m->bounds.right &&
           r->bottom >= m->bounds.bottom;
}

void HotkeyChannel::_onCall(const MethodCall& call, const Reply& reply) {
    // Without a configure callback, set_hotkeys falls through to the not-implemented reply below.
    if (call.method == QLatin1String("set_hotkeys") && _configure) {
        // Anything but a map changes nothing and still reports what is grabbed.
        const QVariantMap request = call.arguments.typeId() == QMetaType::QVariantMap
                                        ? call.arguments.toMap()
                                        : QVariantMap();
        reply(MethodResult::success(_configure(request)));
        return;
    }
    if (call.method != QLatin1String("set_card_expanded")) {
        reply(MethodResult::notImplemented());
        return;
    }
    // Anything but a map with the key leaves the state as it is.
    if (call.arguments.canConvert<QVariantMap>() &&
        call.arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap args = call.arguments.toMap();
        const auto it = args.constFind(QStringLiteral("expanded"));
        if (it != args.constEnd()) {
            const bool expanded = it->toBool();
            _d.state->cardExpanded = expanded;
            DebugLog::format("[KS] set_card_expanded: %d", expanded ? 1 : 0);
        }
    }
    // Replies success even when the arguments were ignored.
    reply(MethodResult::success());
}

} // namespace ks
