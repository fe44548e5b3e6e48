#pragma once

#include "app/core/documents/python_job.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace ks::documents {

// The first rows of a spreadsheet and its size.
struct SheetPreview {
    qint64 rows = 0;
    int cols = 0;
    QList<QStringList> preview;
    QString error; // empty when it was read
};

// Reads spreadsheets for the Excel tool and the AI tools: CSV here (any encoding
// decodeText knows, quoting as parseCsv), workbooks with openpyxl in the backend's
// interpreter. One read at a time; a new one replaces the running one.
class SheetReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 15;
    // Bigger CSV files are refused rather than read into memory.
    static constexpr qint64 kMaxCsvBytes = 512LL * 1024 * 1024;

    using Done = std::function<void(const SheetPreview&)>;

    explicit SheetReader(QObject* parent = nullptr);

    static bool isCsv(const QString& path);
    // A CSV file, at once.
    static SheetPreview csvPreview(const QString& path, int keep = kPreviewRows);
    // Any sheet; CSV answers at once, workbooks when Python is done.
    void preview(const QString& path, Done done, int keep = kPreviewRows);
    void cancel() { _job.cancel(); }
    bool busy() const { return _job.running(); }

    // The message for a workbook that Python could not read.
    static QString openpyxlError(const PythonJob::Result& result);

private:
    PythonJob _job;
};

} // namespace ks::documents
