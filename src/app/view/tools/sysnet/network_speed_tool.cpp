/*
 * Formats a speed test's figures for the screen. Latency and speeds get text and a colour, with -2
 * read as a failed step and other negatives as no value yet. The file also builds the footer that
 * names the endpoints and the start button's label.
 */
#include "network_speed_tool.h"

#include "sysnet_texts.h"
#include "tone.h"

namespace ks {

NetworkSpeedTool::NetworkSpeedTool(const ToolScreenContext&, QObject* parent) : QObject(parent) {
    connect(&_test, &SpeedTest::changed, this, &NetworkSpeedTool::changed);
    connect(&_test, &SpeedTest::finished, this, &NetworkSpeedTool::finished);
}

QVariantMap NetworkSpeedTool::texts() const {
    return sysnet::texts();
}

QString NetworkSpeedTool::latencyText(double ms) {
    // -2 is tested before the general negative case; in the other order a failure would show "--".
    if (ms == -2)
        return QStringLiteral("失败");
    if (ms < 0)
        return QStringLiteral("--");
    return QString::number(ms, 'f', 0) + QStringLiteral(" ms");
}

QString NetworkSpeedTool::speedText(double mbps) {
    if (mbps == -2)
        return QStringLiteral("失败");
    if (mbps < 0)
        return QStringLiteral("--");
    if (mbps >= 1)
        return QString::number(mbps, 'f', 1) + QStringLiteral(" Mbps");
    // Below 1 Mbps the value is shown in Kbps: 0.35 gives "350 Kbps", while 12.34 gives "12.3
    // Mbps".
    return QString::number(mbps * 1000, 'f', 0) + QStringLiteral(" Kbps");
}

QColor NetworkSpeedTool::latencyColor(double ms) {
    if (ms < 0)
        return tone::muted();
    // Under 50 ms is success, under 150 ms warning, else danger; any negative, failures included,
    // is muted.
    return ms < 50 ? tone::success() : ms < 150 ? tone::warning() : tone::danger();
}

QColor NetworkSpeedTool::speedColor(double mbps) {
    if (mbps < 0)
        return tone::muted();
    return mbps > 50 ? tone::success() : mbps > 10 ? tone::warning() : tone::danger();
}

QString NetworkSpeedTool::footerText(const SpeedTest::Endpoints& endpoints) {
    const QString host = endpoints.download.host();
    // Only this exact pair of latency host and download host gets the fixed line; otherwise both
    // are named, with the whole URL when it has no host.
    if (endpoints.latencyHost == QLatin1String("223.5.5.5") &&
        host == QLatin1String("speed.cloudflare.com"))
        return sysnet::speedFooter();
    return sysnet::speedFooterOther().arg(endpoints.latencyHost,
                                          host.isEmpty() ? endpoints.download.toString() : host);
}

QString NetworkSpeedTool::buttonText() const {
    if (!_test.running())
        return sysnet::speedStart();
    return QStringLiteral("测试中 (") + _test.phase() + QStringLiteral(")...");
}

void NetworkSpeedTool::start() {
    startWith(SpeedTest::fromSettings());
}

void NetworkSpeedTool::startWith(const SpeedTest::Endpoints& endpoints) {
    _test.start(endpoints);
}

void NetworkSpeedTool::leave() {
    _test.stop();
}

} // namespace ks
