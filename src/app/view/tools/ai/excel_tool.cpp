/*
 * Backs the Excel/CSV screen. openFile resets the state and asks the SheetReader for a preview,
 * which arrives later through a callback. header and body cut that preview to shownColumns. An
 * export either rewrites a CSV file right here or hands a script to the PythonJob, and every
 * outcome goes through _exportDone, which sets the status text. The one changed signal notifies
 * all the properties, so each state change emits it. The reader and dialog callbacks check a
 * QPointer before they touch the object.
 */
#include "excel_tool.h"

#include "ai_tool_texts.h"
#include "app/core/documents/csv_table.h"
#include "app/core/documents/text_decoding.h"
#include "app/core/documents/xlsx_scripts.h"
#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/timer_source.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

namespace ks {

QVariantMap ExcelTool::labels() {
    return ai::texts::screenLabels();
}

namespace {

// A file: URL becomes a local path, and any other text is taken as a path already.
QString localPath(const QString& pathOrUrl) {
    return pathOrUrl.startsWith(QStringLiteral("file:")) ? QUrl(pathOrUrl).toLocalFile()
                                                         : pathOrUrl;
}

// Comparing absolute paths catches a relative and an absolute spelling of the same file.
bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The whole CSV file as rows, or the error.
bool readCsvRows(const QString& path, QList<QStringList>* rows, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // The whole file is read into memory below, so the size cap bounds that read. An unopenable
    // file reports its open error before the size check runs.
    if (file.size() > documents::SheetReader::kMaxCsvBytes) {
        *error = QStringLiteral("文件超过 512 MB");
        return false;
    }
    *rows = documents::parseCsv(documents::decodeText(file.readAll())).rows;
    return true;
}

} // namespace

ExcelTool::ExcelTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _reader(this), _export(this) {
    // A file dropped on the launcher arrives as the tab's input.
    const QString handed = context.input.value(QStringLiteral("path")).toString();
    // An empty or missing path starts the tab with no file.
    if (!handed.isEmpty())
        openFile(handed);
}

QString ExcelTool::fileFilter() const {
    return QStringLiteral("Excel/CSV (*.xlsx *.xls *.csv)");
}

QString ExcelTool::fileName() const {
    return QFileInfo(_path).fileName();
}

QString ExcelTool::sizeText() const {
    // No size is shown while nothing is open, while a preview is still loading, or after the
    // reader reported an error.
    if (_path.isEmpty() || _loading || !_sheet.error.isEmpty())
        return {};
    return QStringLiteral(" (%1行x%2列)").arg(_sheet.rows).arg(_sheet.cols);
}

void ExcelTool::setHeaderFirst(bool on) {
    if (on == _headerFirst)
        return;
    _headerFirst = on;
    emit changed();
}

int ExcelTool::shownColumns() const {
    // The first preview row fixes the width, capped by the sheet's column count and never below 1.
    // Example: cols 10 and a first row of 4 cells give 4; an empty preview gives min(cols, 0) = 0,
    // raised to 1.
    const int first = _sheet.preview.isEmpty() ? 0 : int(_sheet.preview.first().size());
    return std::max(1, std::min(_sheet.cols, first));
}

QStringList ExcelTool::header() const {
    if (_sheet.preview.isEmpty())
        return {};
    const int n = shownColumns();
    QStringList out;
    for (int c = 0; c < n; ++c)
        out.append(_headerFirst ? _sheet.preview.first().value(c)
                                : QStringLiteral("#%1").arg(c + 1));
    return out;
}

QVariantList ExcelTool::body() const {
    QVariantList out;
    const int n = shownColumns();
    // The first row is skipped when it serves as the header, so it is not shown twice.
    for (qsizetype r = _headerFirst ? 1 : 0; r < _sheet.preview.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < n; ++c)
            cells.append(_sheet.preview.at(r).value(c));
        out.append(cells);
    }
    return out;
}

void ExcelTool::openFile(const QString& pathOrUrl) {
    const QString path = localPath(pathOrUrl);
    if (path.isEmpty())
        return;
    // The old sheet and status are cleared and loading is set before the read starts, so the view
    // never shows the previous file's data for the new name.
    _path = path;
    _sheet = {};
    _status.clear();
    _loading = true;
    emit changed();
    QPointer<ExcelTool> self(this);
    _reader.preview(path, [self](const documents::SheetPreview& sheet) {
        if (!self)
            return;
        self->_sheet = sheet;
        self->_loading = false;
        emit self->changed();
    });
}

QString ExcelTool::exportTarget(const QString& folder, const QString& format) const {
    // Every occurrence of each extension is removed case-insensitively, not only the suffix.
    // Example: "Report.XLSX" exported as "csv" becomes "Report.csv", and "a.xls.xlsx" loses both
    // parts and becomes "a".
    QString base = QFileInfo(_path).fileName();
    for (const QString& ext :
         {QStringLiteral(".xlsx"), QStringLiteral(".xls"), QStringLiteral(".csv")})
        base.remove(ext, Qt::CaseInsensitive);
    return QDir(folder).filePath(base + u'.' + format);
}

void ExcelTool::chooseFolderAndExport(const QString& format) {
    if (_path.isEmpty() || exporting())
        return;
    QPointer<ExcelTool> self(this);
    const QString start = QFileInfo(_path).absolutePath();
    // The dialog runs synchronously; its answer is wrapped in a ready future to fit the
    // future-based withTopMostOff.
    auto dialog = [start]() -> QFuture<QString> {
        return QtFuture::makeReadyFuture(
            QFileDialog::getExistingDirectory(nullptr, QStringLiteral("选择输出目录"), start));
    };
    whenOwnerStillThere(
        NativeWindow::withTopMostOff<QString>(dialog), this, [self, format](QFuture<QString> done) {
            // result() rethrows an exception stored in the future; it is logged here instead of
            // escaping the callback.
            try {
                const QString folder = done.result();
                // QFileDialog returns an empty string on cancel, and then nothing is exported.
                if (self && !folder.isEmpty())
                    self->exportTo(folder, format);
            } catch (const std::exception& e) {
                KSLog::w(QStringLiteral("folder dialog: %1").arg(QString::fromUtf8(e.what())));
            }
        });
}

void ExcelTool::exportTo(const QString& folder, const QString& format) {
    // A second export is ignored while one runs. exporting() reflects only the PythonJob, and the
    // CSV-to-CSV path finishes synchronously.
    if (_path.isEmpty() || exporting())
        return;
    const QString target = exportTarget(folder, format);
    // Writing over the file being exported would lose it.
    if (samePath(target, _path)) {
        _exportDone(false, format, QStringLiteral("输出文件就是源文件 %1").arg(target));
        return;
    }
    const bool fromCsv = documents::SheetReader::isCsv(_path);
    // A successful job reports success. A job that never started, or that exited with the
    // missing-openpyxl code, gets SheetReader's openpyxl message. Any other failure shows the
    // script's trimmed stderr.
    auto pythonDone = [this, format](const documents::PythonJob::Result& r) {
        if (r.ok())
            _exportDone(true, format, {});
        else if (!r.started || r.exitCode == documents::xlsx::kMissingOpenpyxl)
            _exportDone(false, format, documents::SheetReader::openpyxlError(r));
        else
            _exportDone(false, format, QString::fromUtf8(r.err).trimmed());
    };
    // CSV to CSV needs no Python: the rows are parsed again and written out afresh as UTF-8.
    if (format == u"csv" && fromCsv) {
        QList<QStringList> rows;
        QString error;
        if (!readCsvRows(_path, &rows, &error)) {
            _exportDone(false, format, error);
            return;
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            _exportDone(false, format, out.errorString());
            return;
        }
        // A UTF-8 byte-order mark heads the file.
        out.write("\xEF\xBB\xBF");
        for (const QStringList& row : rows)
            out.write((documents::csvLine(row) + QStringLiteral("\r\n")).toUtf8());
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing target untouched.
        if (!out.commit()) {
            _exportDone(false, format, out.errorString());
            return;
        }
        _exportDone(true, format, {});
    } else if (format == u"csv") {
        // Workbook to CSV: the script gets the source, then the target.
        _export.run(documents::xlsx::toCsvScript(), {_path, target}, pythonDone);
    } else if (fromCsv) {
        QList<QStringList> rows;
        QString error;
        if (!readCsvRows(_path, &rows, &error)) {
            _exportDone(false, format, error);
            return;
        }
        // CSV to workbook: the rows reach the script as compact JSON, and its only argument is the
        // target.
        QJsonArray json;
        for (const QStringList& row : rows)
            json.append(QJsonArray::fromStringList(row));
        _export.run(documents::xlsx::toXlsxScript(), {target}, pythonDone,
                    documents::PythonJob::kDefaultTimeoutMs,
                    QJsonDocument(json).toJson(QJsonDocument::Compact));
    } else {
        // Workbook to workbook: the arguments are target then source, the reverse of the CSV
        // script's order.
        _export.run(documents::xlsx::toXlsxScript(), {target, _path}, pythonDone);
    }
    // Lets the view see exporting turn true. This line also runs after the synchronous CSV export
    // has already finished.
    emit changed();
}

void ExcelTool::_exportDone(bool ok, const QString& format, const QString& detail) {
    _statusGood = ok;
    _status = ok ? (format == u"csv" ? QStringLiteral("已导出CSV") : QStringLiteral("已导出XLSX"))
                 : QStringLiteral("导出失败: ") + detail;
    // Each status gets a new number, and a success's timer clears the text only if no newer status
    // came since. Example: a success numbered 3, then a failure numbered 4 within 2 s; the timer
    // for 3 sees 4 and keeps the failure text. Failure texts are never cleared by a timer.
    const int shown = ++_statusShown;
    if (ok)
        _context.timers.singleShot(kStatusMs, this, [this, shown] {
            if (shown != _statusShown)
                return;
            _status.clear();
            emit changed();
        });
    emit changed();
    // exported comes after changed, so a listener already sees the final status.
    emit exported(ok);
}

void ExcelTool::openExternally() {
    // Nothing is opened once the file has been moved or deleted.
    if (!_path.isEmpty() && QFileInfo::exists(_path))
        _context.shell.openPath(_path.toStdString());
}

} // namespace ks
