#pragma once

#include "tool_screen_context.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QAbstractItemModel;

namespace ks {

class CopyFeedback;
class DownloadService;

// The download screen: the address field, the target folder and the process's download list.
// The transfers belong to the download service, so leaving the screen stops none of them.
class FileDownloadTool : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tool screen host")
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(QString folderText READ folderText NOTIFY folderChanged)
    Q_PROPERTY(QAbstractItemModel* items READ items CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
public:
    // Without a service of the process (tests that make none), the screen keeps its own.
    FileDownloadTool(const ToolScreenContext& context, QObject* parent = nullptr);
    ~FileDownloadTool() override;

    QVariantMap texts() const;
    QString url() const { return _url; }
    void setUrl(const QString& url);
    QString folder() const { return _folder; }
    QString folderText() const;
    QAbstractItemModel* items() const;
    bool copied() const;

    Q_INVOKABLE void add();
    Q_INVOKABLE void cancel(int id);
    Q_INVOKABLE void retry(int id);
    Q_INVOKABLE void open(int id);
    Q_INVOKABLE void reveal(int id);
    Q_INVOKABLE void copySha(int id);
    Q_INVOKABLE void setFolder(const QString& folder);
    // The folder dialog "选择保存目录".
    Q_INVOKABLE void chooseFolder();

signals:
    void urlChanged();
    void folderChanged();
    void copiedChanged();

private:
    QString _path(int id) const;

    ToolScreenContext _context;
    std::unique_ptr<DownloadService> _own;
    DownloadService* _service;
    CopyFeedback* _copy;
    QString _url;
    QString _folder;
};

} // namespace ks
