#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace ks {

// One transfer of a download: GET into "<name>.part" in the target folder, resumed with a
// Range request when an earlier attempt left a partial file and the server allows it, started
// over cleanly when it does not; renamed to a free real name only once complete. Each transfer
// has its own HTTP client, closed with it.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    static constexpr int kProgressMs = 200;
    static constexpr int kTimeoutMs = 30000;
    static constexpr qint64 kChunk = 1 << 20;

    // `name` is the plain file name from the address; `partial` the partial file of an earlier
    // attempt (empty for a first attempt).
    DownloadJob(const QUrl& url, const QString& folder, const QString& name, const QString& partial,
                QObject* parent = nullptr);
    ~DownloadJob() override;

    void start();
    // Stops the transfer; the partial file stays for a later resume.
    void cancel();

    QString name() const { return _name; }
    QString partial() const { return _part.fileName(); }
    QString savedPath() const { return _saved; }
    qint64 received() const { return _received; }
    qint64 total() const { return _total; }
    double speed() const { return _speed; }
    bool resumed() const { return _resumedFrom > 0; }

signals:
    // The name or partial file became known (from the response's headers).
    void named();
    // At most every kProgressMs while data arrives.
    void progressed();
    // The end: `error` empty on success (savedPath() is the complete file); `cancelled`
    // when cancel() ended it.
    void finished(const QString& error, bool cancelled);

private:
    void _send(qint64 from);
    bool _begin();
    void _onData();
    void _onFinished();
    void _fail(const QString& error);
    void _updateProgress(bool force);

    QUrl _url;
    QString _folder;
    QString _name;
    QNetworkAccessManager* _net = nullptr;
    QPointer<QNetworkReply> _reply;
    QFile _part;
    QByteArray _buffer;
    bool _begun = false;
    bool _done = false;
    bool _cancelled = false;
    bool _restarted = false;
    QString _failure;
    qint64 _resumedFrom = 0;
    qint64 _received = 0;
    qint64 _total = 0;
    double _speed = 0;
    QString _saved;
    QElapsedTimer _sinceUpdate;
    qint64 _receivedAtUpdate = 0;
    bool _firstUpdate = true;
};

} // namespace ks
