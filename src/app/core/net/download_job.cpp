/*
 * Runs one HTTP GET into a partial file and reports progress and a single end. start() takes the
 * resume offset from the partial file's size, and _send issues the request and resets the
 * per-response counters. The first readyRead goes to _onData, which calls _begin once per response
 * to judge the status and Content-Range, choose append or truncate, and fix the name. _onFinished
 * handles cancellation, a one-time restart on 416, errors, the size check and the rename. _fail
 * and the _done flag make sure finished is emitted only once.
 */
#include "app/core/net/download_job.h"

#include "app/core/net/download_names.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace ks {

namespace {

// "bytes 100-199/1000" → start 100 and total 1000 (−1 when "*").
bool parseContentRange(const QByteArray& header, qint64& start, qint64& total) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"));
    const auto m = re.match(QString::fromLatin1(header));
    if (!m.hasMatch())
        return false;
    start = m.captured(1).toLongLong();
    total = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong();
    return true;
}

} // namespace

DownloadJob::DownloadJob(const QUrl& url, const QString& folder, const QString& name,
                         const QString& partial, QObject* parent)
    : QObject(parent), _url(url), _folder(folder), _name(name) {
    // An empty partial means a first attempt; _begin then picks the name and the partial file from
    // the response.
    _part.setFileName(partial);
}

DownloadJob::~DownloadJob() {
    // Disconnecting before abort keeps the abort's finished signal from reaching _onFinished and
    // emitting finished from a job being destroyed.
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
    }
    _part.close();
}

void DownloadJob::start() {
    if (!QDir().mkpath(_folder)) {
        _fail(QStringLiteral("Cannot create folder %1").arg(_folder));
        return;
    }
    _net = new QNetworkAccessManager(this);
    qint64 from = 0;
    // A 4096-byte partial file yields "Range: bytes=4096-"; a partial file that no longer exists
    // reports size 0, so the whole file is requested.
    if (!_part.fileName().isEmpty())
        from = QFileInfo(_part.fileName()).size();
    _send(from);
}

void DownloadJob::_send(qint64 from) {
    QNetworkRequest request(_url);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // _send is also called for restarts, so every per-response counter is reset here; _received
    // starts at `from` so progress includes the bytes already saved.
    _resumedFrom = from;
    if (from > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + "-");
    _begun = false;
    _received = from;
    _total = 0;
    _speed = 0;
    _firstUpdate = true;
    _receivedAtUpdate = from;
    _sinceUpdate.start();
    _reply = _net->get(request);
    // Large reads: a fast server should not be held back by small buffers.
    _reply->setReadBufferSize(0);
    connect(_reply, &QNetworkReply::readyRead, this, &DownloadJob::_onData);
    connect(_reply, &QNetworkReply::finished, this, &DownloadJob::_onFinished);
}

// Once the job has ended this does nothing; otherwise the abort leads to _onFinished, which sees
// _cancelled.
void DownloadJob::cancel() {
    if (_done)
        return;
    _cancelled = true;
    if (_reply)
        _reply->abort(); // finishes the reply with OperationCanceledError
}

// The response's head has arrived: decide whether it continues the partial file, replaces it,
// or is an error whose body must not land in the file.
bool DownloadJob::_begin() {
    _begun = true;
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // This also covers 3xx responses whose redirect the NoLessSafeRedirectPolicy would not follow.
    if (status >= 300)
        return false; // an error: reported when the reply finishes
    bool append = false;
    // Appending needs a 206 whose Content-Range starts exactly at the requested offset; a "*"
    // total leaves _total at 0, which means unknown.
    if (_resumedFrom > 0 && status == 206) {
        qint64 start = 0;
        qint64 total = 0;
        if (parseContentRange(_reply->rawHeader("Content-Range"), start, total) &&
            start == _resumedFrom) {
            append = true;
            _total = total > 0 ? total : 0;
        }
    }
    if (_resumedFrom > 0 && !append) {
        // The server sends the whole file (or a range we did not ask for): start over.
        _resumedFrom = 0;
        _received = 0;
        _receivedAtUpdate = 0;
        // A 206 for another range cannot start a fresh file, so the reply is dropped and the whole
        // file is requested without Range; _restarted stops a later 416 from restarting a second
        // time. A 200 falls through and overwrites the partial file.
        if (status == 206) {
            _restarted = true;
            _reply->disconnect(this);
            _reply->abort();
            _reply->deleteLater();
            _send(0);
            return false;
        }
    }
    if (!append) {
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        // Without Content-Length the total stays 0, which turns off the completeness check in
        // _onFinished.
        _total = length.isValid() ? length.toLongLong() : 0;
    }
    // Only on a first attempt: the Content-Disposition name beats the name from the address, and
    // freeName keeps both the final and the .part name clear of existing files.
    if (_part.fileName().isEmpty()) {
        const QString offered =
            downloads::nameFromContentDisposition(_reply->rawHeader("Content-Disposition"));
        if (!offered.isEmpty())
            _name = offered;
        _name = downloads::freeName(_folder, _name);
        _part.setFileName(downloads::partPath(_folder, _name));
        emit named();
    }
    // Append keeps the bytes already saved; Truncate discards stale content when the server sends
    // the whole file.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (append ? QIODevice::Append : QIODevice::Truncate);
    if (!_part.open(mode)) {
        _fail(_part.errorString());
        return false;
    }
    return true;
}

void DownloadJob::_onData() {
    if (!_reply || _done)
        return;
    // _begin returns false for an error status, a restart or a file that cannot be opened; those
    // bytes are drained so that no error page ends up in the file.
    if (!_begun && !_begin()) {
        if (_reply && !_part.isOpen())
            _reply->readAll(); // an error page or a response being replaced: not the file
        return;
    }
    if (!_part.isOpen()) {
        _reply->readAll();
        return;
    }
    // One buffer for the whole transfer: no allocation per arrival.
    if (_buffer.isEmpty())
        _buffer.resize(kChunk);
    // Reads everything available in 1 MiB pieces; a short write fails the job at once.
    for (;;) {
        const qint64 n = _reply->read(_buffer.data(), kChunk);
        if (n <= 0)
            break;
        if (_part.write(_buffer.constData(), n) != n) {
            _fail(_part.errorString());
            return;
        }
        _received += n;
    }
    _updateProgress(false);
}

void DownloadJob::_updateProgress(bool force) {
    const qint64 elapsed = _sinceUpdate.elapsed();
    // Emits at most once every 200 ms.
    if (!force && elapsed <= kProgressMs)
        return;
    // The first update counts its bytes over one second, as a first estimate.
    const double seconds = _firstUpdate ? 1.0 : double(elapsed) / 1000.0;
    if (seconds > 0)
        _speed = double(_received - _receivedAtUpdate) / seconds;
    _firstUpdate = false;
    _receivedAtUpdate = _received;
    _sinceUpdate.start();
    emit progressed();
}

void DownloadJob::_onFinished() {
    QNetworkReply* reply = _reply.data();
    // The sender check ignores the finished signal of a reply that a restart replaced.
    if (!reply || _done || sender() != reply)
        return;
    reply->deleteLater();
    if (!_failure.isEmpty())
        return;
    // The partial file is closed but kept for a later resume.
    if (_cancelled) {
        _part.close();
        _done = true;
        emit finished(QString(), true);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 416 means the offset lies beyond the server's file. The restart happens only once; a second
    // 416 ends in the error branch below.
    if (status == 416 && _resumedFrom > 0 && !_restarted) {
        // The partial file no longer fits the server's file: start over.
        _restarted = true;
        _part.close();
        _send(0);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        _fail(reply->errorString());
        return;
    }
    if (status >= 300) { // a redirect that was not followed
        _fail(QStringLiteral("HTTP %1").arg(status));
        return;
    }
    // A reply can finish without any readyRead, for example with an empty body. If _begin
    // restarted the transfer, _reply is the new reply and the job waits for it; if it already
    // failed, _failure is set.
    if (!_begun && !_begin()) {
        if (_failure.isEmpty() && _reply == reply)
            _fail(QStringLiteral("HTTP %1").arg(status));
        return;
    }
    // Bytes that arrived after the last readyRead.
    if (_part.isOpen()) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && _part.write(rest) != rest.size()) {
            _fail(_part.errorString());
            return;
        }
        _received += rest.size();
    }
    if (!_part.flush()) {
        _fail(_part.errorString());
        return;
    }
    _part.close();
    // Only checked when the total is known: 900 of 1000 bytes fails with "Incomplete download: 900
    // of 1000 bytes", and the partial file stays.
    if (_total > 0 && _received != _total) {
        _fail(QStringLiteral("Incomplete download: %1 of %2 bytes").arg(_received).arg(_total));
        return;
    }
    // The real name appears only now; a file that took it meanwhile keeps it.
    QString final = QDir(_folder).filePath(_name);
    if (QFileInfo::exists(final)) {
        _name = downloads::freeName(_folder, _name);
        final = QDir(_folder).filePath(_name);
    }
    // QFile::rename does not overwrite, which is why a taken final name was replaced above.
    if (!QFile::rename(_part.fileName(), final)) {
        _fail(QStringLiteral("Cannot rename %1 to %2").arg(_part.fileName(), final));
        return;
    }
    _saved = final;
    _done = true;
    emit finished(QString(), false);
}

void DownloadJob::_fail(const QString& error) {
    // The _done guard means finished is emitted once, whichever path fails first.
    if (_done)
        return;
    _failure = error;
    _done = true;
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    _part.close();
    // An empty error is replaced by a generic text, because an empty error in finished means
    // success.
    emit finished(error.isEmpty() ? QStringLiteral("Download failed") : error, false);
}

} // namespace ks
