/*
 * Reads documents as plain text. readNow handles text, Markdown, CSV, .docx and PDF synchronously,
 * checks existence, type and permissions first, and fails on a file with no readable text. read
 * runs readNow on a worker thread through a QFutureWatcher, except for .xlsx, which goes to a
 * Python script through _job. cancel, and therefore every read, raises _generation and detaches
 * the watcher, so the thread path drops the answers of a superseded read.
 */
#include "app/core/documents/document_reader.h"

#include "app/core/documents/csv_table.h"
#include "app/core/documents/document_limits.h"
#include "app/core/documents/docx_text.h"
#include "app/core/documents/pdf_text.h"
#include "app/core/documents/sheet_reader.h"
#include "app/core/documents/text_decoding.h"
#include "app/core/documents/xlsx_scripts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace ks::documents {

namespace {

const QStringList kPlain{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown")};

QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// A byte limit for plain files: four bytes per character covers every encoding.
constexpr qint64 kMaxPlainBytes = kMaxDocumentChars * 4;

DocumentText failed(const QString& name, const QString& reason) {
    DocumentText out;
    out.name = name;
    out.error = DocumentReader::unreadable(name, reason);
    return out;
}

// The rows of a CSV file as lines of tab-separated cells, as a model reads a table best.
QString csvAsText(const QString& text) {
    // Keeps only the first kMaxSheetTextRows records. Example: a,"b,c" becomes a, a tab and b,c.
    const CsvTable table = parseCsv(text, kMaxSheetTextRows);
    QStringList lines;
    lines.reserve(table.rows.size());
    for (const QStringList& row : table.rows)
        lines.append(row.join(u'\t'));
    return lines.join(u'\n');
}

} // namespace

// _job is parented to this reader.
DocumentReader::DocumentReader(QObject* parent) : QObject(parent), _job(this) {}

DocumentReader::~DocumentReader() {
    // Blocks until a thread read already running has ended.
    cancel();
}

bool DocumentReader::isSupported(const QString& path) {
    const QString s = suffixOf(path);
    return kPlain.contains(s) || s == u"docx" || s == u"pdf" || s == u"csv" || s == u"xlsx";
}

QString DocumentReader::nameFilter() {
    return QStringLiteral("文档 (*.txt *.md *.markdown *.docx *.pdf *.csv *.xlsx)");
}

QString DocumentReader::unreadable(const QString& name, const QString& reason) {
    return QStringLiteral("无法读取“%1”：%2。").arg(name, reason);
}

DocumentText DocumentReader::readNow(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists())
        return failed(name, QStringLiteral("文件不存在"));
    if (!info.isFile())
        return failed(name, QStringLiteral("这不是文件"));
    if (!info.isReadable())
        return failed(name, QStringLiteral("没有读取权限"));
    const QString s = suffixOf(path);
    DocumentText out;
    out.name = name;
    QString error;
    // CSV is read and decoded like plain text, then turned into tab-separated lines.
    if (kPlain.contains(s) || s == u"csv") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return failed(name, file.errorString());
        // The size is checked before readAll, so an oversized file is never loaded.
        if (file.size() > kMaxPlainBytes)
            return failed(name, QStringLiteral("文件太大（超过 16 MB）"));
        const QString text = decodeText(file.readAll());
        out.text = s == u"csv" ? csvAsText(text) : text;
    } else if (s == u"docx") {
        if (!readDocxText(path, &out.text, &error))
            return failed(name, error);
    } else if (s == u"pdf") {
        if (!readPdfText(path, &out.text, &out.pages, &error))
            return failed(name, error);
    } else {
        return failed(
            name, QStringLiteral("不支持这种文件（可读取 .txt、.md、.docx、.pdf、.csv、.xlsx）"));
    }
    // Whitespace-only text counts as no text.
    if (out.text.trimmed().isEmpty())
        return failed(name, QStringLiteral("文件里没有可读取的文字"));
    return out;
}

bool DocumentReader::busy() const {
    return _job.running() || (_watcher && _watcher->isRunning());
}

void DocumentReader::cancel() {
    ++_generation;
    _job.cancel();
    if (_watcher) {
        // The thread finishes on its own; its answer is no longer wanted.
        _watcher->disconnect(this);
        // This blocks, because a QtConcurrent read cannot be stopped part way.
        _watcher->waitForFinished();
        _watcher->deleteLater();
        _watcher = nullptr;
    }
}

void DocumentReader::read(const QString& path, Done done) {
    cancel();
    // Taken after cancel has raised the counter, so this read's generation is the current one.
    const quint64 generation = _generation;
    if (suffixOf(path) == u"xlsx") {
        const QString name = QFileInfo(path).fileName();
        if (!QFileInfo::exists(path)) {
            // For a missing .xlsx, done runs before read returns.
            done(failed(name, QStringLiteral("文件不存在")));
            return;
        }
        // The script gets the path and the row limit as text arguments.
        _job.run(xlsx::textScript(), {path, QString::number(kMaxSheetTextRows)},
                 [name, done](const PythonJob::Result& r) {
                     if (!r.ok()) {
                         done(failed(name, SheetReader::openpyxlError(r)));
                         return;
                     }
                     DocumentText out;
                     out.name = name;
                     // JSON that does not parse, or has no "text", gives empty text, which becomes
                     // the no-text failure. The text is cut to kMaxDocumentChars.
                     out.text = QJsonDocument::fromJson(r.out)
                                    .object()
                                    .value(QStringLiteral("text"))
                                    .toString()
                                    .left(kMaxDocumentChars);
                     if (out.text.trimmed().isEmpty())
                         out = failed(name, QStringLiteral("文件里没有可读取的文字"));
                     done(out);
                 });
        return;
    }
    _watcher = new QFutureWatcher<DocumentText>(this);
    QFutureWatcher<DocumentText>* watcher = _watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, done] {
        if (watcher != _watcher || generation != _generation)
            return;
        const DocumentText out = watcher->result();
        // Cleared before done, so a read started from inside done does not wait on or delete this
        // watcher again.
        _watcher = nullptr;
        watcher->deleteLater();
        done(out);
    });
    // The worker gets its own copy of path and touches no member of this object.
    watcher->setFuture(QtConcurrent::run([path] { return readNow(path); }));
}

} // namespace ks::documents
