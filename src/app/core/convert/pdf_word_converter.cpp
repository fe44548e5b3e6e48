/*
 * Converts a PDF to .docx by trying a Python that can import pdf2docx, then LibreOffice without a
 * window, each run through _program. start cancels any conversion, makes a temporary work folder
 * and sets _pending. _tryPython and _tryOffice write into that folder and set _running. _onProgram
 * reads each outcome and either falls back from Python to LibreOffice or publishes the produced
 * file over the output path. Every end goes through _done, which clears the state, deletes the
 * work folder and emits finished. probePdf2docx uses a separate BoundedProgram, so a probe does
 * not disturb a conversion.
 */
#include "pdf_word_converter.h"

#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "platform/python_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace ks {

namespace {

// The paths come in as arguments, never as part of the code.
const char* const kPdf2docxScript = "import sys\n"
                                    "from pdf2docx import Converter\n"
                                    "cv = Converter(sys.argv[1])\n"
                                    "try:\n"
                                    "    cv.convert(sys.argv[2])\n"
                                    "finally:\n"
                                    "    cv.close()\n";

} // namespace

PdfWordConverter::PdfWordConverter(QObject* parent)
    : QObject(parent),
      _profileFolder(Paths::joinFile(Paths::settingsFolder(), QStringLiteral("office-profile"))) {
    connect(&_program, &BoundedProgram::finished, this, &PdfWordConverter::_onProgram);
    // The probe answers true only when Python exits normally with code 0, that is, when the import
    // worked.
    connect(&_probe, &BoundedProgram::finished, this,
            [this](const BoundedProgram::Outcome& outcome) {
                _probing = false;
                emit probed(outcome.end == BoundedProgram::End::Exited && outcome.exitCode == 0);
            });
}

PdfWordConverter::~PdfWordConverter() = default;

QString PdfWordConverter::outputPathFor(const QString& pdfPath) {
    const QFileInfo info(pdfPath);
    QString name = info.fileName();
    // Example: "/a/report.pdf" gives "/a/report.docx". The match is case-sensitive, so "X.PDF"
    // gives "X.PDF.docx", and "x.pdf.bak.pdf" gives "x.bak.docx".
    name.remove(QStringLiteral(".pdf"));
    return QDir(info.absolutePath()).filePath(name + QStringLiteral(".docx"));
}

QString PdfWordConverter::findPython() {
    return QStandardPaths::findExecutable(QString::fromUtf8(platform::pythonLayout().bareName));
}

QString PdfWordConverter::findOffice() {
    // soffice is looked for first, then libreoffice.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromUtf8(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void PdfWordConverter::setTimeouts(int pythonMs, int officeMs) {
    _pythonTimeoutMs = pythonMs;
    _officeTimeoutMs = officeMs;
}

void PdfWordConverter::probePdf2docx() {
    // While a probe is running, another call emits nothing of its own; the running probe's answer
    // serves both.
    if (_probing)
        return;
    const QString python = findPython();
    if (python.isEmpty()) {
        emit probed(false);
        return;
    }
    _probing = true;
    // The import check gets a fixed limit of 15 seconds.
    _probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pdf2docx")}, 15'000);
}

void PdfWordConverter::start(const QString& pdfPath) {
    // A conversion already in progress ends first with a Cancelled result.
    cancel();
    _pdf = QFileInfo(pdfPath).absoluteFilePath();
    _output = outputPathFor(_pdf);
    // The temporary folder named by TEMP need not exist yet.
    QDir().mkpath(Paths::temp());
    // QTemporaryDir fills in the XXXXXX. The folder and its contents go when _work is reset in
    // _done.
    _work = std::make_unique<QTemporaryDir>(QDir(Paths::temp()).filePath("ks_pdf2word_XXXXXX"));
    if (!_work->isValid()) {
        // Nothing is tried; the detail is QTemporaryDir's error text.
        _done({Status::Failed, Via::None, {}, _work->errorString(), 0});
        return;
    }
    _pending = true;
    _tryPython();
}

void PdfWordConverter::cancel() {
    if (!busy())
        return;
    // Read before clearing, so the Cancelled result names the program that was running.
    const Via was = _running;
    _pending = false;
    _running = Via::None;
    // Its `finished` finds nothing pending and is ignored.
    _program.cancel();
    _done({Status::Cancelled, was, {}, {}, 0});
}

void PdfWordConverter::_tryPython() {
    const QString python = findPython();
    if (python.isEmpty()) {
        _tryOffice();
        return;
    }
    _running = Via::Pdf2docx;
    const QString target = QDir(_work->path()).filePath(QStringLiteral("out.docx"));
    // The script comes in through -c, so sys.argv[1] is the PDF and sys.argv[2] is the target
    // inside the work folder.
    _program.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPdf2docxScript), _pdf, target},
                   _pythonTimeoutMs);
}

void PdfWordConverter::_tryOffice() {
    const QString office = findOffice();
    if (office.isEmpty()) {
        _done({Status::NoTool, Via::None, {}, {}, 0});
        return;
    }
    // A missing profile folder is only logged; LibreOffice is still tried.
    if (!QDir().mkpath(_profileFolder))
        KSLog::w(QStringLiteral("pdf2word: cannot make the office profile folder %1")
                     .arg(_profileFolder));
    const QString outDir = QDir(_work->path()).filePath(QStringLiteral("office"));
    QDir().mkpath(outDir);
    _running = Via::LibreOffice;
    // -env:UserInstallation takes a file URL, hence the fully encoded form of the profile path.
    _program.start(office,
                   {QStringLiteral("-env:UserInstallation=") +
                        QUrl::fromLocalFile(_profileFolder).toString(QUrl::FullyEncoded),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("--nologo"), QStringLiteral("--infilter=writer_pdf_import"),
                    QStringLiteral("--convert-to"), QStringLiteral("docx"),
                    QStringLiteral("--outdir"), outDir, _pdf},
                   _officeTimeoutMs);
}

void PdfWordConverter::_onProgram(const BoundedProgram::Outcome& outcome) {
    if (!_pending)
        return;
    const Via via = _running;
    // A run counts as a success only after a normal exit with code 0.
    const bool exited = outcome.end == BoundedProgram::End::Exited && outcome.exitCode == 0;
    if (via == Via::Pdf2docx) {
        const QString produced = QDir(_work->path()).filePath(QStringLiteral("out.docx"));
        QString why;
        // The publish error in why is dropped here, because any failure other than a timeout falls
        // back to LibreOffice.
        if (exited && QFileInfo(produced).isFile() && _publish(produced, &why)) {
            _done({Status::Ok, via, _output, {}, 0});
            return;
        }
        if (outcome.end == BoundedProgram::End::TimedOut) {
            // The detail carries whole seconds: 120000 ms gives 120.
            _done({Status::TimedOut, via, {}, {}, _pythonTimeoutMs / 1000});
            return;
        }
        // No pdf2docx (or it failed on this file): LibreOffice gets its turn.
        _tryOffice();
        return;
    }
    // No result is given for Via::None.
    if (via != Via::LibreOffice)
        return;
    if (outcome.end == BoundedProgram::End::TimedOut) {
        _done({Status::TimedOut, via, {}, {}, _officeTimeoutMs / 1000});
        return;
    }
    // LibreOffice names its output after the input's base name; there is only one in the folder.
    const QDir outDir(QDir(_work->path()).filePath(QStringLiteral("office")));
    const QStringList made = outDir.entryList({QStringLiteral("*.docx")}, QDir::Files);
    QString why;
    if (exited && !made.isEmpty() && _publish(outDir.filePath(made.first()), &why)) {
        _done({Status::Ok, via, _output, {}, 0});
        return;
    }
    // Order of reasons: a publish error is kept. Otherwise the error output is used, replaced by
    // the exit code on a failed start or when there is no output. Example: exit 0, no .docx and no
    // error output first gives "LibreOffice exit code 0", which then becomes "LibreOffice wrote no
    // document".
    if (why.isEmpty()) {
        why = outcome.errorOutput;
        if (outcome.end == BoundedProgram::End::FailedToStart || why.isEmpty())
            why = QStringLiteral("LibreOffice exit code %1").arg(outcome.exitCode);
        if (exited && made.isEmpty() && outcome.errorOutput.isEmpty())
            why = QStringLiteral("LibreOffice wrote no document");
    }
    _done({Status::Failed, via, {}, why, 0});
}

bool PdfWordConverter::_publish(const QString& produced, QString* why) {
    QFile source(produced);
    if (!source.open(QIODevice::ReadOnly)) {
        *why = source.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces _output only on commit, so an existing
    // output stays as it was until then.
    QSaveFile target(_output);
    if (!target.open(QIODevice::WriteOnly)) {
        *why = target.errorString();
        return false;
    }
    while (!source.atEnd()) {
        // Copies in 1 MiB chunks, so a large document is never held in memory whole.
        const QByteArray chunk = source.read(1 << 20);
        // An empty chunk with no error is simply the end; the loop stops on atEnd.
        if (chunk.isEmpty() && source.error() != QFile::NoError)
            break;
        if (target.write(chunk) != chunk.size()) {
            *why = target.errorString();
            // Discards the temporary file; commit is never reached.
            target.cancelWriting();
            return false;
        }
    }
    if (source.error() != QFile::NoError) {
        *why = source.errorString();
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        *why = target.errorString();
        return false;
    }
    return true;
}

void PdfWordConverter::_done(Result result) {
    _pending = false;
    _running = Via::None;
    // Deletes the work folder with everything the programs left in it.
    _work.reset();
    emit finished(result);
}

} // namespace ks
