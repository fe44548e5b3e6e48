/*
 * Builds a SheetPreview of a spreadsheet. CSV files are decoded and parsed on the calling thread.
 * Any other path goes to the openpyxl preview script through the single PythonJob, and the
 * script's JSON output is unpacked in the callback. Starting a new preview cancels the job's
 * previous run, so only the latest request gets an answer.
 */
#include "app/core/documents/sheet_reader.h"

#include "app/core/documents/csv_table.h"
#include "app/core/documents/text_decoding.h"
#include "app/core/documents/xlsx_scripts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ks::documents {

namespace {

const QString kOpenpyxlHint = QStringLiteral("需要Python+openpyxl: pip install openpyxl");
const QString kDebianHint = QStringLiteral("（Debian/Ubuntu: sudo apt install python3-openpyxl）");

} // namespace

SheetReader::SheetReader(QObject* parent) : QObject(parent), _job(this) {}

bool SheetReader::isCsv(const QString& path) {
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

SheetPreview SheetReader::csvPreview(const QString& path, int keep) {
    SheetPreview out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("读取失败: ") + file.errorString();
        return out;
    }
    // The size is checked after opening but before readAll, so an oversized file is never loaded
    // into memory.
    if (file.size() > kMaxCsvBytes) {
        out.error = QStringLiteral("读取失败: 文件超过 512 MB");
        return out;
    }
    const QString text = decodeText(file.readAll());
    const CsvTable table = parseCsv(text, keep);
    out.rows = table.totalRows;
    out.cols = table.columns;
    out.preview = table.rows;
    return out;
}

QString SheetReader::openpyxlError(const PythonJob::Result& result) {
    // A failed start and the script's exit code 3 both mean openpyxl cannot be used, so only the
    // install hints are shown. Other failures add Python's last error line below the hint.
    if (!result.started || result.exitCode == xlsx::kMissingOpenpyxl)
        return kOpenpyxlHint + kDebianHint;
    return kOpenpyxlHint + u'\n' + result.errorText();
}

void SheetReader::preview(const QString& path, Done done, int keep) {
    if (isCsv(path)) {
        // Cancels any pending workbook read so its callback cannot arrive after this CSV answer.
        _job.cancel();
        done(csvPreview(path, keep));
        return;
    }
    _job.run(xlsx::previewScript(), {path, QString::number(keep)},
             [done](const PythonJob::Result& r) {
                 SheetPreview out;
                 if (!r.ok()) {
                     out.error = openpyxlError(r);
                     done(out);
                     return;
                 }
                 // Output that is not a JSON object parses to an empty object, so the preview
                 // reads as zero rows and zero columns with no error.
                 const QJsonObject o = QJsonDocument::fromJson(r.out).object();
                 out.rows = o.value(QStringLiteral("rows")).toInteger();
                 out.cols = o.value(QStringLiteral("cols")).toInt();
                 for (const QJsonValue& row : o.value(QStringLiteral("preview")).toArray()) {
                     QStringList cells;
                     for (const QJsonValue& c : row.toArray())
                         cells.append(c.toString());
                     out.preview.append(cells);
                 }
                 done(out);
             });
}

} // namespace ks::documents
