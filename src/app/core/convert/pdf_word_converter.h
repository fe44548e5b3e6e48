#pragma once

#include "bounded_program.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace ks {

// PDF to Word (.docx) with what is installed: a Python that has pdf2docx first, else
// LibreOffice without a window. LibreOffice runs on a profile folder of its own, so it neither
// waits for nor disturbs an office suite the user has open. Each program has a time limit and
// the whole conversion can be cancelled; the result replaces the output file in one step, so a
// failed run never leaves a half-written document behind.
class PdfWordConverter : public QObject {
    Q_OBJECT
public:
    enum class Status { Ok, NoTool, Failed, TimedOut, Cancelled };
    // Which program did (or failed) the work.
    enum class Via { None, Pdf2docx, LibreOffice };
    struct Result {
        Status status = Status::Failed;
        Via via = Via::None;
        QString outputPath; // Ok: the written .docx
        QString detail;     // Failed: the program's error output or what went wrong
        int timeoutSeconds = 0;
    };

    // What each program may take; LibreOffice's first start on a fresh profile is slow.
    static constexpr int kPythonTimeoutMs = 120'000;
    static constexpr int kOfficeTimeoutMs = 180'000;

    explicit PdfWordConverter(QObject* parent = nullptr);
    ~PdfWordConverter() override;

    // The PDF's folder, its file name with every ".pdf" taken out, and ".docx".
    static QString outputPathFor(const QString& pdfPath);
    // The programs on the search path; empty when absent.
    static QString findPython();
    static QString findOffice();

    // Where LibreOffice keeps its private profile (made when needed).
    void setProfileFolder(const QString& folder) { _profileFolder = folder; }
    QString profileFolder() const { return _profileFolder; }
    // For tests: shorter limits.
    void setTimeouts(int pythonMs, int officeMs);

    bool busy() const { return _program.running() || _pending; }
    void start(const QString& pdfPath);
    void cancel();

    // Whether the Python on the search path can import pdf2docx; answers through `probed`.
    void probePdf2docx();

signals:
    void finished(const ks::PdfWordConverter::Result& result);
    void probed(bool pdf2docx);

private:
    void _tryPython();
    void _tryOffice();
    void _onProgram(const BoundedProgram::Outcome& outcome);
    void _done(Result result);
    // Moves the produced file over the output path in one step.
    bool _publish(const QString& produced, QString* why);

    BoundedProgram _program;
    BoundedProgram _probe;
    std::unique_ptr<QTemporaryDir> _work;
    QString _pdf;
    QString _output;
    QString _profileFolder;
    Via _running = Via::None;
    bool _pending = false;
    bool _probing = false;
    int _pythonTimeoutMs = kPythonTimeoutMs;
    int _officeTimeoutMs = kOfficeTimeoutMs;
};

} // namespace ks

Q_DECLARE_METATYPE(ks::PdfWordConverter::Result)
