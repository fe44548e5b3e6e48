#pragma once

#include "app/core/documents/python_job.h"
#include "app/core/documents/sheet_reader.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ks {

// "Excel": the first rows of a .xlsx or .csv file with its size, the first row as header or
// not, and export to CSV (UTF-8 with a byte-order mark) or to a new workbook. CSV is read
// here, workbooks with openpyxl; a sheet of any length shows only its first rows.
class ExcelTool : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the Excel screen for its tab")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantMap t READ labels CONSTANT)
    Q_PROPERTY(QString fileFilter READ fileFilter CONSTANT)
    Q_PROPERTY(QString filePath READ filePath NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(qint64 rows READ rows NOTIFY changed)
    Q_PROPERTY(int cols READ cols NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool headerFirst READ headerFirst WRITE setHeaderFirst NOTIFY changed)
    Q_PROPERTY(QStringList header READ header NOTIFY changed)
    Q_PROPERTY(QVariantList body READ body NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool statusGood READ statusGood NOTIFY changed)
public:
    // How long "已导出CSV" stays.
    static constexpr int kStatusMs = 2000;

    ExcelTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QString title() const { return _context.title; }
    static QVariantMap labels();
    QString fileFilter() const;
    QString filePath() const { return _path; }
    QString fileName() const;
    // " (‹rows›行x‹cols›列)"
    QString sizeText() const;
    qint64 rows() const { return _sheet.rows; }
    int cols() const { return _sheet.cols; }
    bool loading() const { return _loading; }
    QString error() const { return _sheet.error; }
    bool headerFirst() const { return _headerFirst; }
    void setHeaderFirst(bool on);
    const QList<QStringList>& preview() const { return _sheet.preview; }
    // The table's column heads and rows, as many columns as shownColumns.
    QStringList header() const;
    QVariantList body() const;
    int shownColumns() const;
    bool exporting() const { return _export.running(); }
    QString status() const { return _status; }
    bool statusGood() const { return _statusGood; }

    // Reads the preview of a file (path or file: URL).
    Q_INVOKABLE void openFile(const QString& path);
    // "导出CSV" / "导出XLSX": asks for the output folder ("选择输出目录"), then exports.
    Q_INVOKABLE void chooseFolderAndExport(const QString& format);
    // Writes the sheet into `folder` as "csv" or "xlsx".
    Q_INVOKABLE void exportTo(const QString& folder, const QString& format);
    // The file a given export writes.
    QString exportTarget(const QString& folder, const QString& format) const;
    // "用Excel打开": the file in its default program.
    Q_INVOKABLE void openExternally();

signals:
    void changed();
    // An export ended (ok or not); tests wait for it.
    void exported(bool ok);

private:
    void _exportDone(bool ok, const QString& format, const QString& detail);

    ToolScreenContext _context;
    documents::SheetReader _reader;
    documents::PythonJob _export;
    QString _path;
    documents::SheetPreview _sheet;
    bool _loading = false;
    bool _headerFirst = true;
    QString _status;
    bool _statusGood = false;
    int _statusShown = 0;
};

} // namespace ks
