#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace ks {

class DownloadJob;

// The downloads of the process, newest first. Owned by the main role, not by the download
// screen: a transfer runs on to its end when its screen goes and reports on the capsule when
// it is done, and the screen shows the same list again when it comes back.
class DownloadService : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        UrlRole,
        FileNameRole,
        SavedPathRole,
        ProgressRole, // 0–1, −1 after an error
        StatusRole,   // "pending", "downloading", "done", "error"
        TotalRole,    // 0 when unknown
        ReceivedRole,
        ErrorRole,
        SpeedRole, // bytes per second
        PercentTextRole,
        SpeedTextRole,
        SizeTextRole, // received, and " / " total when known
        IsImageRole,
        Sha256Role, // of a finished file, once computed
    };

    struct Item {
        int id = 0;
        QString url;
        QString fileName;
        QString savedPath;
        QString folder;
        QString partial; // the partial file of the last attempt
        double progress = 0;
        QString status = QStringLiteral("pending");
        qint64 total = 0;
        qint64 received = 0;
        QString error;
        double speed = 0;
        QString sha256;
    };

    // Makes `service` the process's download service while this lives.
    class Use {
    public:
        explicit Use(DownloadService& service);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        DownloadService* _previous;
    };
    static DownloadService* current();

    explicit DownloadService(QObject* parent = nullptr);
    ~DownloadService() override;

    // The working folder used when the user chose none.
    static QString defaultFolder();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_items.size()); }

    // Adds a download of `url` into `folder` (empty: the default) and starts it. An address
    // that is not http/https adds an item in error; one without a file name adds nothing.
    // Returns the item's id, or 0 when nothing was added.
    int add(const QString& url, const QString& folder);
    void cancel(int id);
    void retry(int id);
    const Item* item(int id) const;

    // Called with (file name, error text or empty) when a download ends; the main role reports
    // on the capsule. Cancelling reports nothing.
    std::function<void(const QString& name, const QString& error)> onEnded;

signals:
    void countChanged();

private:
    int _row(int id) const;
    void _run(int id);
    void _changed(int id);
    void _hash(int id, const QString& path);

    QList<Item> _items;
    QHash<int, QPointer<DownloadJob>> _jobs;
    int _nextId = 1;
};

} // namespace ks
