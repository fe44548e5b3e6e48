/*
 * Declares the speed test screen's model. It owns one SpeedTest, relays its signals, and shows
 * each gauge as a text, a colour and a has-value flag. These come from static formatters that
 * tests can call directly. Every property but the footer notifies on the test's changed signal.
 */
#pragma once

#include "app/core/net/speed_test.h"
#include "tool_screen_context.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>

namespace ks {

// The speed test screen: three gauges (latency, download, upload) and the start button.
class NetworkSpeedTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString latencyText READ latencyText NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY changed)
    Q_PROPERTY(QColor latencyColor READ latencyColor NOTIFY changed)
    Q_PROPERTY(QColor downloadColor READ downloadColor NOTIFY changed)
    Q_PROPERTY(QColor uploadColor READ uploadColor NOTIFY changed)
    Q_PROPERTY(bool hasLatency READ hasLatency NOTIFY changed)
    Q_PROPERTY(bool hasDownload READ hasDownload NOTIFY changed)
    Q_PROPERTY(bool hasUpload READ hasUpload NOTIFY changed)
    Q_PROPERTY(QString footer READ footer CONSTANT)
public:
    // The context parameter is not used; the tool holds only its SpeedTest.
    NetworkSpeedTool(const ToolScreenContext& context, QObject* parent = nullptr);

    static QString latencyText(double ms);
    static QString speedText(double mbps);
    static QColor latencyColor(double ms);
    static QColor speedColor(double mbps);
    // Names the services the test asks: the usual line for the default ones, else their hosts.
    static QString footerText(const SpeedTest::Endpoints& endpoints);

    QVariantMap texts() const;
    bool running() const { return _test.running(); }
    QString buttonText() const;
    // Reads SpeedTest::fromSettings on each call, but the property is CONSTANT, so QML keeps the
    // footer as it was at first read.
    QString footer() const { return footerText(SpeedTest::fromSettings()); }
    QString error() const { return _test.error(); }
    QString latencyText() const { return latencyText(_test.latencyMs()); }
    QString downloadText() const { return speedText(_test.downloadMbps()); }
    QString uploadText() const { return speedText(_test.uploadMbps()); }
    QColor latencyColor() const { return latencyColor(_test.latencyMs()); }
    QColor downloadColor() const { return speedColor(_test.downloadMbps()); }
    QColor uploadColor() const { return speedColor(_test.uploadMbps()); }
    // The flags are true for zero or more, so a failed gauge at -2 counts as having no value.
    bool hasLatency() const { return _test.latencyMs() >= 0; }
    bool hasDownload() const { return _test.downloadMbps() >= 0; }
    bool hasUpload() const { return _test.uploadMbps() >= 0; }
    const SpeedTest& test() const { return _test; }

    // Takes the endpoints from the settings at the moment of the click.
    Q_INVOKABLE void start();
    // Runs against other endpoints than the settings' (tests).
    void startWith(const SpeedTest::Endpoints& endpoints);
    Q_INVOKABLE void leave();

signals:
    void changed();
    void finished();

private:
    // Held by value, so destroying the tool destroys the test and its connections with it.
    SpeedTest _test;
};

} // namespace ks
