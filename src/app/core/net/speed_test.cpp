/*
 * Measures the network in a chain of asynchronous steps. _probe opens up to kProbes TCP
 * connections one after another, _startDownload times a GET, _startUpload times a POST, and
 * _finish reports. The steps hand over through shared members: _clock times the current step,
 * _bytes counts received body bytes, and _socket or _reply holds the one operation in flight.
 * start and stop bump _generation, and the probe callbacks compare the value they captured with
 * it, while the transfer handlers compare their reply with _reply, so nothing from a stopped or
 * earlier run acts on the current one. A failed step records −2, and the chain goes on to the next
 * step.
 */
#include "app/core/net/speed_test.h"

#include "app/core/log/ks_log.h"
#include "app/core/settings/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace ks {

namespace {
const QString kLatency = QStringLiteral("延迟");
const QString kDownload = QStringLiteral("下载");
const QString kUpload = QStringLiteral("上传");
const QString kFailed = QStringLiteral("网络测试失败");
const QString kNoNetwork = QStringLiteral("未连接网络：请检查网络连接后再试。");
} // namespace

// The network manager is a child and goes with this object.
SpeedTest::SpeedTest(QObject* parent) : QObject(parent), _net(new QNetworkAccessManager(this)) {}

SpeedTest::~SpeedTest() {
    stop();
}

SpeedTest::Endpoints SpeedTest::fromSettings() {
    Endpoints e;
    e.latencyHost = KSSettings::svcLatencyHost();
    e.latencyPort = KSSettings::svcLatencyPort();
    e.download = QUrl(KSSettings::svcSpeedDlUrl());
    e.upload = QUrl(KSSettings::svcSpeedUlUrl());
    return e;
}

void SpeedTest::start(const Endpoints& endpoints) {
    // A second start while one runs is ignored rather than restarting.
    if (_running)
        return;
    ++_generation;
    _endpoints = endpoints;
    _running = true;
    // Back to −1, "not measured", so no figure from a previous run is shown.
    _latency = _download = _upload = -1;
    _error.clear();
    _phase = kLatency;
    _times.clear();
    _probesLeft = kProbes;
    emit changed();
    _probe();
}

void SpeedTest::stop() {
    // Bumping the generation voids pending probe callbacks and timers; stop emits neither changed
    // nor finished.
    ++_generation;
    if (_socket) {
        // Disconnected first, so the abort does not trigger the handlers that would carry the test
        // on.
        _socket->disconnect(this);
        _socket->abort();
        _socket->deleteLater();
    }
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    _running = false;
    _phase.clear();
}

void SpeedTest::_probe() {
    if (_probesLeft == 0) {
        if (_times.isEmpty()) {
            _latency = -2;
        } else {
            // The median of the successful connection times: 30, 12, 45, 20 and 28 ms sort to 12,
            // 20, 28, 30, 45, and index 5 / 2 = 2 gives 28. With an even count the upper middle is
            // taken; with no successes latency is −2.
            QList<qint64> sorted = _times;
            std::sort(sorted.begin(), sorted.end());
            _latency = double(sorted.at(sorted.size() / 2));
        }
        _startDownload();
        return;
    }
    --_probesLeft;
    auto* socket = new QTcpSocket(this);
    _socket = socket;
    const int generation = _generation;
    // Connected, error and timeout may each fire. The first to arrive clears _socket, so later
    // ones fail the socket check and only one result per probe counts.
    auto done = [this, socket, generation](bool ok) {
        if (generation != _generation || socket != _socket)
            return;
        const qint64 ms = _clock.elapsed();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        _socket = nullptr;
        _probeDone(ok, ms);
    };
    connect(socket, &QTcpSocket::connected, this, [done] { done(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [done, socket](QAbstractSocket::SocketError) {
        KSLog::w(QStringLiteral("latency probe: %1").arg(socket->errorString()));
        done(false);
    });
    // The timer is a child of the socket, so it goes with the socket when the probe ends sooner.
    QTimer::singleShot(kProbeTimeoutMs, socket, [done] {
        KSLog::w(QStringLiteral("latency probe: timed out"));
        done(false);
    });
    // Started just before connecting, so the elapsed time at connected is the connection time.
    _clock.start();
    socket->connectToHost(_endpoints.latencyHost, quint16(_endpoints.latencyPort));
}

void SpeedTest::_probeDone(bool ok, qint64 ms) {
    if (ok)
        _times.append(ms);
    // The next probe starts from the event loop, not from inside the socket's signal.
    const int generation = _generation;
    // The generation check drops this step when stop or a new start came in between.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == _generation)
            _probe();
    });
}

QNetworkReply* SpeedTest::_send(QNetworkReply* reply) {
    _reply = reply;
    _bytes = 0;
    // Body data is read and dropped as it arrives, keeping only its size, so the transfer is not
    // held in memory.
    connect(reply, &QNetworkReply::readyRead, this,
            [this, reply] { _bytes += reply->readAll().size(); });
    return reply;
}

void SpeedTest::_startDownload() {
    _phase = kDownload;
    emit changed();
    QNetworkRequest request(_endpoints.download);
    request.setTransferTimeout(kTimeoutMs);
    _clock.start();
    QNetworkReply* reply = _send(_net->get(request));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != _reply)
            return;
        _reply = nullptr;
        const qint64 ms = _clock.elapsed();
        // Adds whatever arrived after the last readyRead.
        _bytes += reply->readAll().size();
        if (reply->error() != QNetworkReply::NoError) {
            KSLog::w(QStringLiteral("speed test download: %1").arg(reply->errorString()));
            _download = -2;
            _error = kFailed;
        } else if (ms > 0) {
            // Bytes to megabits (125,000 bytes each) over seconds: 1,000,000 bytes in 800 ms give
            // 8 / 0.8 = 10 Mbps. A time of 0 ms leaves the figure at −1.
            _download = double(_bytes) / 125000.0 / (double(ms) / 1000.0);
        }
        emit changed();
        // A failed download still goes on to the upload.
        _startUpload();
    });
}

void SpeedTest::_startUpload() {
    _phase = kUpload;
    emit changed();
    QNetworkRequest request(_endpoints.upload);
    request.setTransferTimeout(kTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, kUploadBytes);
    _clock.start();
    // The body is kUploadBytes bytes of 'A'; the figure below takes all of them as sent.
    QNetworkReply* reply = _send(_net->post(request, QByteArray(kUploadBytes, 'A')));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != _reply)
            return;
        _reply = nullptr;
        // Timed from just before the post to its finished signal: 2000 ms give 8 / 2 = 4 Mbps.
        const qint64 ms = _clock.elapsed();
        reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            KSLog::w(QStringLiteral("speed test upload: %1").arg(reply->errorString()));
            _upload = -2;
            _error = kFailed;
        } else if (ms > 0) {
            // 1,000,000 bytes are 8 megabits.
            _upload = 8.0 / (double(ms) / 1000.0);
        }
        _finish();
    });
}

void SpeedTest::_finish() {
    // Only when all three steps failed; one or two failures keep their −2 figures and the general
    // failure text.
    if (_latency == -2 && _download == -2 && _upload == -2) {
        // Nothing got through at all: one sentence instead of three failures.
        _latency = _download = _upload = -1;
        _error = kNoNetwork;
    }
    // Cleared before the signals, so listeners see the test as ended.
    _running = false;
    _phase.clear();
    emit changed();
    emit finished();
}

} // namespace ks
