#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

namespace ks {

// The network speed test: five TCP connection times to the latency host (the median counts),
// then a timed download and a timed upload of 1,000,000 bytes. Figures are −1 while not
// measured and −2 when their step failed.
class SpeedTest : public QObject {
    Q_OBJECT
public:
    struct Endpoints {
        QString latencyHost;
        int latencyPort = 53;
        QUrl download;
        QUrl upload;
    };
    static constexpr int kProbes = 5;
    static constexpr int kProbeTimeoutMs = 3000;
    static constexpr int kTimeoutMs = 15000;
    static constexpr int kUploadBytes = 1000000;

    explicit SpeedTest(QObject* parent = nullptr);
    ~SpeedTest() override;

    // The endpoints of the settings.
    static Endpoints fromSettings();

    void start(const Endpoints& endpoints);
    // Stops whatever runs; nothing more is reported.
    void stop();

    bool running() const { return _running; }
    QString phase() const { return _phase; } // "延迟", "下载", "上传" or ""
    double latencyMs() const { return _latency; }
    double downloadMbps() const { return _download; }
    double uploadMbps() const { return _upload; }
    // Empty, "网络测试失败", or the no-network sentence when nothing at all got through.
    QString error() const { return _error; }

signals:
    void changed();
    void finished();

private:
    void _probe();
    void _probeDone(bool ok, qint64 ms);
    void _startDownload();
    void _startUpload();
    void _finish();
    QNetworkReply* _send(QNetworkReply* reply);

    Endpoints _endpoints;
    QNetworkAccessManager* _net = nullptr;
    QPointer<QTcpSocket> _socket;
    QPointer<QNetworkReply> _reply;
    QElapsedTimer _clock;
    QList<qint64> _times;
    int _probesLeft = 0;
    qint64 _bytes = 0;
    int _generation = 0;
    bool _running = false;
    QString _phase;
    double _latency = -1;
    double _download = -1;
    double _upload = -1;
    QString _error;
};

} // namespace ks
