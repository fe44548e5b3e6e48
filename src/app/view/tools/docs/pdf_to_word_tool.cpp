/*
 * Handles one PDF at a time for the PDF-to-Word screen. A path arrives from the launch input, the
 * file dialog or a drop, and choose accepts it only if it names an existing file ending in ".pdf".
 * convert hands the file to PdfWordConverter. The converter's finished signal sets either the
 * output path or an error, and its probed signal rewrites the footer with the tools found. busy is
 * read from the converter itself, so this class keeps no busy flag of its own.
 */
#include "pdf_to_word_tool.h"

#include "docs_texts.h"
#include "platform/shell.h"

#include <QFileInfo>
#include <QUrl>

namespace ks {

namespace {

using T = docs::Texts;

// Same conversion as the OCR tool's. choose passes a QString here, which the QVariant conversion
// handles like a plain path or a "file:" string.
QString localPath(const QVariant& item) {
    const QUrl url = item.toUrl();
    if (url.isValid() && url.isLocalFile())
        return url.toLocalFile();
    const QString text = item.toString();
    if (text.startsWith(QLatin1String("file:")))
        return QUrl(text).toLocalFile();
    return text;
}

} // namespace

// The footer starts with the generic dependency text until the probe answers.
PdfToWordTool::PdfToWordTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _footer(T::pdfFooter()) {
    // Both signals are connected before the probe and before any file is chosen, so an answer that
    // comes at once is not lost.
    connect(&_converter, &PdfWordConverter::finished, this, &PdfToWordTool::_onFinished);
    connect(&_converter, &PdfWordConverter::probed, this, &PdfToWordTool::_updateFooter);
    _converter.probePdf2docx();
    // A .pdf dropped on the launcher arrives with the tab.
    const QVariantList dropped = context.input.value(QStringLiteral("files")).toList();
    if (!dropped.isEmpty())
        chooseDropped(dropped);
    else if (context.input.contains(QStringLiteral("path")))
        choose(context.input.value(QStringLiteral("path")).toString());
}

QVariantMap PdfToWordTool::labels() const {
    return T::all();
}

QString PdfToWordTool::pdfName() const {
    return _pdf.isEmpty() ? QString() : QFileInfo(_pdf).fileName();
}

// Example: 1536 bytes gives 1536 / 1024 = 1.5, shown as "1.5 KB" with one decimal.
QString PdfToWordTool::sizeText() const {
    if (_pdf.isEmpty())
        return {};
    return QStringLiteral("%1 KB").arg(QString::number(double(_size) / 1024.0, 'f', 1));
}

QString PdfToWordTool::outputName() const {
    return _output.isEmpty() ? QString() : QFileInfo(_output).fileName();
}

// Lists each tool found; with both present the footer reads the prefix, then "pdf2docx(Python) ·
// LibreOffice (<found path>)". With neither, it shows the "none found" text.
void PdfToWordTool::_updateFooter(bool pdf2docx) {
    QStringList found;
    if (pdf2docx)
        found << QStringLiteral("pdf2docx(Python)");
    const QString office = PdfWordConverter::findOffice();
    if (!office.isEmpty())
        found << QStringLiteral("LibreOffice (%1)").arg(office);
    _footer = found.isEmpty() ? T::pdfFooterNone()
                              : T::pdfFooterPrefix() + found.join(QStringLiteral(" · "));
    emit changed();
}

// Refused while converting. Any new choice clears the previous output, even one that is then
// rejected, and a rejected file leaves the previously chosen PDF in place.
void PdfToWordTool::choose(const QString& given) {
    if (busy())
        return;
    const QString path = localPath(given);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    _output.clear();
    // The name must end in ".pdf" in any case, and the path must be a regular file, so a folder
    // named "x.pdf" is refused.
    if (!info.fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || !info.isFile()) {
        _error = T::pdfNotPdf();
        emit changed();
        return;
    }
    _pdf = info.absoluteFilePath();
    _size = info.size();
    _error.clear();
    emit changed();
}

// Only the first picked entry's "path" value is used.
void PdfToWordTool::choosePicked(const QVariantList& files) {
    if (!files.isEmpty())
        choose(files.first().toMap().value(QStringLiteral("path")).toString());
}

// The first item whose path ends in ".pdf" is passed to choose, which still checks that it is a
// file. An empty list is ignored silently.
void PdfToWordTool::chooseDropped(const QVariantList& urls) {
    for (const QVariant& item : urls) {
        const QString path = localPath(item);
        if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            choose(path);
            return;
        }
    }
    if (!urls.isEmpty() && !busy()) {
        _error = T::pdfNotPdf();
        emit changed();
    }
}

// changed is emitted after start, so the view reads busy as true from the converter.
void PdfToWordTool::convert() {
    if (_pdf.isEmpty() || busy())
        return;
    _output.clear();
    _error.clear();
    _converter.start(_pdf);
    emit changed();
}

void PdfToWordTool::cancel() {
    _converter.cancel();
}

void PdfToWordTool::leave() {
    _converter.cancel();
}

// The error was cleared in convert, so Cancelled leaves the screen without a result or an error.
void PdfToWordTool::_onFinished(const PdfWordConverter::Result& result) {
    using S = PdfWordConverter::Status;
    switch (result.status) {
    case S::Ok:
        _output = result.outputPath;
        break;
    case S::NoTool:
        _error = T::pdfNoTool();
        break;
    case S::TimedOut:
        // Example: a timeoutSeconds of 120 appends " (120 s)" to the message.
        _error = T::pdfTimedOut() + QStringLiteral(" (%1 s)").arg(result.timeoutSeconds);
        break;
    case S::Failed:
        _error = T::pdfFailed() + result.detail;
        break;
    case S::Cancelled:
        break;
    }
    emit changed();
}

// Does nothing if the output has since been moved or deleted. The path is handed to the shell as a
// UTF-8 std::string.
void PdfToWordTool::openResult() {
    if (!_output.isEmpty() && QFileInfo::exists(_output))
        _context.shell.openPath(_output.toStdString());
}

void PdfToWordTool::openFolder() {
    if (!_output.isEmpty() && QFileInfo::exists(_output))
        _context.shell.revealPath(_output.toStdString());
}

} // namespace ks
