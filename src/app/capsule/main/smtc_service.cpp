#include "app/capsule/main/smtc_service.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/log/ks_log.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>

namespace ks {

namespace {

const QString kChannel = QStringLiteral("kestrova/smtc");

struct ServiceState {
    QPointer<ChannelHub> hub;
    // Handler context and reply context of the channel calls; lives while started.
    std::unique_ptr<QObject> context;
    bool started = false;
    bool playing = false;
    SmtcService::PillTarget target = SmtcService::capsulePillTarget();
};

ServiceState& state() {
    static ServiceState s;
    return s;
}

void askHost(const QString& method) {
    ServiceState& s = state();
    MethodChannel channel(s.hub, kChannel, ChannelSide::App);
    channel.invokeMethod(method, {}, s.hub, [method](const MethodResult& result) {
        if (!result.isSuccess())
            KSLog::w(QStringLiteral("SmtcService: %1 -> %2").arg(method, result.describe()));
    });
}

QString textOf(const QVariantMap& map, const QString& key) {
    return map.value(key).toString();
}

double progressOf(const QVariantMap& map) {
    bool ok = false;
    const double value = map.value(QStringLiteral("progress")).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

SmtcService::PillTarget SmtcService::capsulePillTarget() {
    return {&CapsuleAPI::music, &CapsuleAPI::updateProgress, [] { CapsuleAPI::idle(); },
            &CapsuleAPI::musicPlaying};
}

void SmtcService::setPillTarget(PillTarget target) {
    state().target = std::move(target);
}

void SmtcService::attach(ChannelHub* hub) {
    state().hub = hub;
}

void SmtcService::start() {
    ServiceState& s = state();
    if (s.started)
        return;
    s.started = true;
    s.context = std::make_unique<QObject>();
    MethodChannel(s.hub, kChannel, ChannelSide::App)
        .setMethodCallHandler(s.context.get(), [](const MethodCall& call, const Reply& reply) {
            handleCall(call);
            // The host expects no answer; one is given because every call gets one.
            reply(MethodResult::success());
        });
    askHost(QStringLiteral("startSmtcListener"));
}

void SmtcService::stop() {
    ServiceState& s = state();
    if (!s.started)
        return;
    s.started = false;
    MethodChannel(s.hub, kChannel, ChannelSide::App).clearMethodCallHandler();
    s.context.reset();
    askHost(QStringLiteral("stopSmtcListener"));
}

bool SmtcService::isStarted() {
    return state().started;
}

bool SmtcService::isPlaying() {
    return state().playing;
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
    ServiceState& s = state();
    const QString status = textOf(map, QStringLiteral("status"));
    const double progress = progressOf(map);
    if (status == QLatin1String("playing")) {
        s.playing = true;
        if (s.target.music)
            s.target.music(textOf(map, QStringLiteral("title")),
                           textOf(map, QStringLiteral("artist")), progress);
    } else if (status == QLatin1String("paused")) {
        // A pause is not the end of the music: the pill stays, its button shows "play".
        const bool wasPlaying = std::exchange(s.playing, false);
        if (wasPlaying && s.target.playing)
            s.target.playing(false);
    } else if (status == QLatin1String("stopped")) {
        s.playing = false;
        if (s.target.idle)
            s.target.idle();
    }
}

void SmtcService::_onTrackChange(const QVariantMap& map) {
    ServiceState& s = state();
    const QString title = textOf(map, QStringLiteral("title"));
    if (title.isEmpty() || !s.playing)
        return;
    if (s.target.music)
        s.target.music(title, textOf(map, QStringLiteral("artist")), 0.0);
}

void SmtcService::_onProgress(const QVariantMap& map) {
    ServiceState& s = state();
    if (s.target.updateProgress)
        s.target.updateProgress(progressOf(map));
}

} // namespace ks
