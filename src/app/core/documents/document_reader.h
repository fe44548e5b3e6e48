#pragma once

#include "app/core/documents/python_job.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <functional>

namespace ks::documents {

// A document's text as read on this machine, before any of it goes to a model.
struct DocumentText {
    QString name;  // the file name
    QString text;  // empty on failure
    QString error; // one sentence naming the file and the reason; empty when read
    int pages = 0; // PDF only
};

// Reads .txt/.md directly, .docx (QuaZip and the XML stream reader), .pdf (Poppler, text per
// page), .csv natively and .xlsx with openpyxl. Work happens off the UI thread; the answer
// comes on it. One read at a time: a new one replaces the running one, whose answer is lost.
class DocumentReader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const DocumentText&)>;

    explicit DocumentReader(QObject* parent = nullptr);
    ~DocumentReader() override;

    static bool isSupported(const QString& path);
    // The dialog's name filter for the supported files.
    static QString nameFilter();
    // Everything but workbooks, on the calling thread.
    static DocumentText readNow(const QString& path);
    // "无法读取“‹name›”：‹reason›。"
    static QString unreadable(const QString& name, const QString& reason);

    void read(const QString& path, Done done);
    void cancel();
    bool busy() const;

private:
    PythonJob _job;
    QFutureWatcher<DocumentText>* _watcher = nullptr;
    quint64 _generation = 0;
};

} // namespace ks::documents
