/*
 * Receives the host's media-session reports on the kestrova/smtc channel and drives the pill
 * target from them. start registers a handler tied to a context object and asks the host to start
 * its listener; stop clears the handler, drops the context and asks the host to stop. handleCall
 * dispatches by method name to the playback, track-change and progress handlers, which share the
 * _playing flag: a track change reaches the target only while playing, and a pause only after a
 * play.
 */
#include "app/capsule/main/smtc_service.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/log/ks_log.h"

#include <QObject>
#include <utility>

namespace ks {

namespace {

// The one channel name used both to register the handler and to ask the host.
const QString kChannel = QStringLiteral("kestrova/smtc");

QString textOf(const QVariantMap& map, const QString& key) {
    return map.value(key).toString();
}

// A missing or non-numeric progress reads as 0.0.
double progressOf(const QVariantMap& map) {
    bool ok = false;
    const double value = map.value(QStringLiteral("progress")).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

// The default target forwards each pill to the CapsuleAPI facade.
SmtcService::PillTarget SmtcService::capsulePillTarget() {
    return {&CapsuleAPI::music, &CapsuleAPI::updateProgress, [] { CapsuleAPI::idle(); },
            &CapsuleAPI::musicPlaying};
}

SmtcService::SmtcService(ChannelHub* hub, PillTarget target)
    : _hub(hub), _target(std::move(target)) {}

// Stopping here also asks the host to stop its listener when the service is still started.
SmtcService::~SmtcService() {
    stop();
}

// A throwaway channel per request; the answer is not waited for and is only logged, with the
// method name, when it fails.
void SmtcService::_askHost(const QString& method) {
    MethodChannel channel(_hub, kChannel, ChannelSide::App);
    channel.invokeMethod(method, {}, _hub, [method](const MethodResult& result) {
        if (!result.isSuccess())
            KSLog::w(QStringLiteral("SmtcService: %1 -> %2").arg(method, result.describe()));
    });
}

void SmtcService::start() {
    // Guards against registering the handler twice and asking the host twice.
    if (_started)
        return;
    _started = true;
    // The handler is tied to this object, so resetting it in stop ends the handler's lifetime with
    // the started state.
    _context = std::make_unique<QObject>();
    MethodChannel(_hub, kChannel, ChannelSide::App)
        .setMethodCallHandler(_context.get(), [this](const MethodCall& call, const Reply& reply) {
            handleCall(call);
            // The host expects no answer; one is given because every call gets one.
            reply(MethodResult::success());
        });
    _askHost(QStringLiteral("startSmtcListener"));
}

void SmtcService::stop() {
    if (!_started)
        return;
    _started = false;
    // The handler comes off before the host is asked to stop, so reports still in flight are no
    // longer handled.
    MethodChannel(_hub, kChannel, ChannelSide::App).clearMethodCallHandler();
    _context.reset();
    _askHost(QStringLiteral("stopSmtcListener"));
}

void SmtcService::handleCall(const MethodCall& call) {
    // Arguments that are not a map carry nothing we could read.
    if (call.arguments.metaType() != QMetaType::fromType<QVariantMap>())
        return;
    const QVariantMap map = call.arguments.toMap();
    if (call.method == QLatin1String("smtc.playback"))
        _onPlayback(map);
    else if (call.method == QLatin1String("smtc.track_change"))
        _onTrackChange(map);
    else if (call.method == QLatin1String("smtc.progress"))
        _onProgress(map);
}

void SmtcService::_onPlayback(const QVariantMap& map) {
    const QString status = textOf(map, QStringLiteral("status"));
    const double progress = progressOf(map);
    // Each "playing" report re-sends title, artist and progress, also when already playing.
    if (status == QLatin1String("playing")) {
        _playing = true;
        if (_target.music)
            _target.music(textOf(map, QStringLiteral("title")),
                          textOf(map, QStringLiteral("artist")), progress);
    } else if (status == QLatin1String("paused")) {
        // A pause is not the end of the music: the pill stays, its button shows "play".
        const bool wasPlaying = std::exchange(_playing, false);
        // std::exchange yields the old flag, so a repeated pause, or a pause with no play before
        // it, does not call the target.
        if (wasPlaying && _target.playing)
            _target.playing(false);
    } else if (status == QLatin1String("stopped")) {
        // Any status other than these three is ignored and leaves _playing as it was.
        _playing = false;
        if (_target.idle)
            _target.idle();
    }
}

void SmtcService::_onTrackChange(const QVariantMap& map) {
    const QString title = textOf(map, QStringLiteral("title"));
    // An empty title or a paused player is ignored; a new track while playing starts at progress
    // 0.
    if (title.isEmpty() || !_playing)
        return;
    if (_target.music)
        _target.music(title, textOf(map, QStringLiteral("artist")), 0.0);
}

void SmtcService::_onProgress(const QVariantMap& map) {
    // Progress is forwarded whether or not the player is playing.
    if (_target.updateProgress)
        _target.updateProgress(progressOf(map));
}

} // namespace ks
