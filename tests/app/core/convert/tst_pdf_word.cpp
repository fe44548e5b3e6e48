/*
 * Tests the PDF-to-Word converter: how output names are derived, a real conversion through
 * LibreOffice when it is installed, the answer when no tool is found, the stopping of a hung
 * office program together with its child, cancelling, and error text from a failing program. Each
 * test gets a fresh temporary folder whose bin subfolder becomes PATH, so a shell script named
 * soffice placed there stands in for the office program. A ScopedEnv points the private folders,
 * LOCALAPPDATA and TEMP into that folder as well. The run helper starts a conversion and waits for
 * the finished signal, then unpacks its Result.
 */
#include "app/core/convert/pdf_word_converter.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace ks;

namespace {

using Status = PdfWordConverter::Status;
using Via = PdfWordConverter::Via;

// Paints one line of text onto an A4 page. The rectangle is in the writer's device units, which
// default to 1200 per inch, so 8000 by 1200 is roughly 6.7 by 1 inch. The PDF is completed when
// the painter and writer go out of scope at the end of the function.
void writePdf(const QString& path, const QString& text) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(24);
    painter.setFont(font);
    painter.drawText(QRect(200, 200, 8000, 1200), Qt::AlignLeft | Qt::AlignTop, text);
}

// word/document.xml of a .docx, read with Python's zipfile (Debian's own interpreter).
QString documentXml(const QString& docx) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "sys.stdout.write(zipfile.ZipFile(sys.argv[1])"
                                 ".read('word/document.xml').decode('utf-8'))"),
                  docx});
    // A timeout or a non-zero exit yields an empty string, so the callers' contains() checks then
    // fail and print the empty text.
    if (!python.waitForFinished(30'000) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput());
}

// QVERIFY inside this void helper returns only from the helper, but the failure is still recorded
// against the running test.
void writeScript(const QString& path, const QByteArray& body) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    // Owner-only read, write and execute, so the converter can launch the script by name from
    // PATH.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A missing /proc entry means the process has exited and been reaped.
bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // A zombie waiting for a parent that does not reap (a container's first process) is gone
    // as far as running goes.
    const QByteArray line = stat.readAll();
    // The state letter follows the command name's closing parenthesis and a space. lastIndexOf
    // copes with a ')' inside the name: for "1234 (sleep) Z 1 ..." close is 11 and the character
    // at 13 is "Z".
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

class TstPdfWord : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<test::ScopedEnv> _env;

    // The spy is made before start() so that a finished signal emitted synchronously inside
    // start() is still caught. In that case isEmpty() is false and no waiting happens. A timeout
    // returns a default-constructed Result.
    PdfWordConverter::Result run(PdfWordConverter& converter, const QString& pdf,
                                 int waitMs = 400'000) {
        QSignalSpy done(&converter, &PdfWordConverter::finished);
        converter.start(pdf);
        if (done.isEmpty() && !done.wait(waitMs))
            return {};
        return done.first().first().value<PdfWordConverter::Result>();
    }
    QString bin() const { return _dir->filePath("bin"); }

private slots:
    // Registration lets QSignalSpy store the Result argument in a QVariant and hand it back
    // through value<>().
    void initTestCase() { qRegisterMetaType<PdfWordConverter::Result>(); }
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        QVERIFY(QDir().mkpath(bin()));
        QVERIFY(QDir().mkpath(_dir->filePath("private")));
        _env = std::make_unique<test::ScopedEnv>();
        _env->setPrivateFolders(_dir->filePath("private"));
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        // Not made beforehand: the converter makes its working folder's parent when needed.
        _env->set("TEMP", _dir->filePath("private/temp"));
    }
    // The environment is restored first, while the folders it pointed at still exist, and only
    // then is the temporary folder deleted.
    void cleanup() {
        _env.reset();
        _dir.reset();
    }

    // The rows expect every lowercase ".pdf" to be dropped, including inner ones, before ".docx"
    // is appended. Matching is case-sensitive, so "SCAN.PDF" keeps its extension and just gains
    // ".docx".
    void outputPath_data() {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("docx");
        QTest::newRow("plain") << "/data/report.pdf"
                               << "/data/report.docx";
        QTest::newRow("twice") << "/data/x.pdf.pdf"
                               << "/data/x.docx";
        QTest::newRow("inside") << "/data/a.pdf.notes.pdf"
                                << "/data/a.notes.docx";
        QTest::newRow("capitals stay") << "/data/SCAN.PDF"
                                       << "/data/SCAN.PDF.docx";
    }
    void outputPath() {
        QFETCH(QString, pdf);
        QFETCH(QString, docx);
        QCOMPARE(PdfWordConverter::outputPathFor(pdf), docx);
    }

    // A PDF written by Qt becomes a .docx with its text, through LibreOffice on a private
    // profile, beside the PDF.
    void convertsWithLibreOffice() {
        const QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            QSKIP("LibreOffice (libreoffice-writer-nogui) is not installed");
        const QString pdf = _dir->filePath("Kestrova notes.pdf");
        writePdf(pdf, QStringLiteral("Kestrova converts 2026"));
        // Debian's folders: its Python has no pdf2docx, so LibreOffice does the work.
        _env->set("PATH", QStringLiteral("/usr/bin:/bin"));
        PdfWordConverter converter;
        converter.setProfileFolder(_dir->filePath("office-profile"));
        const auto result = run(converter, pdf);
        // Enums are compared as ints so QCOMPARE can print both values on failure.
        QCOMPARE(int(result.status), int(Status::Ok));
        QCOMPARE(int(result.via), int(Via::LibreOffice));
        // The output sits beside the PDF and keeps the space in its name.
        QCOMPARE(result.outputPath, _dir->filePath("Kestrova notes.docx"));
        const QString xml = documentXml(result.outputPath);
        QVERIFY2(xml.contains("Kestrova"), qPrintable(xml.left(400)));
        QVERIFY(xml.contains("2026"));
        QVERIFY(QDir(_dir->filePath("office-profile")).exists());
        // Nothing is left in the working folders.
        QCOMPARE(QDir(_dir->filePath("private/temp"))
                     .entryList({"ks_pdf2word_*"}, QDir::Dirs | QDir::NoDotAndDotDot)
                     .size(),
                 0);
    }

    // Neither Python nor LibreOffice on the search path: the install hint, at once.
    void nothingInstalled() {
        // PATH is only the empty bin folder, so no Python and no soffice can be found.
        _env->set("PATH", bin());
        const QString pdf = _dir->filePath("a.pdf");
        writePdf(pdf, QStringLiteral("x"));
        PdfWordConverter converter;
        QSignalSpy probed(&converter, &PdfWordConverter::probed);
        converter.probePdf2docx();
        // The probe answers before returning: exactly one probed signal, carrying false.
        QCOMPARE(probed.count(), 1);
        QCOMPARE(probed.first().first().toBool(), false);
        // A short wait is enough because the no-tool result should arrive at once.
        const auto result = run(converter, pdf, 5000);
        QCOMPARE(int(result.status), int(Status::NoTool));
        QVERIFY(!converter.busy());
        QVERIFY(!QFile::exists(_dir->filePath("a.docx")));
    }

    // An office program that never answers is stopped at the time limit together with what it
    // started, and an existing document of the same name is left as it was.
    void hangingOfficeIsStopped() {
        const QString childPid = _dir->filePath("child.pid");
        // The script puts sleep in the background, records its pid and waits. Killing only the
        // shell would leave sleep running, so the test checks the child too.
        writeScript(QDir(bin()).filePath("soffice"),
                    "/bin/sleep 300 &\necho $! >'" + childPid.toUtf8() + "'\nwait\n");
        _env->set("PATH", bin());
        const QString pdf = _dir->filePath("b.pdf");
        writePdf(pdf, QStringLiteral("x"));
        {
            QFile old(_dir->filePath("b.docx"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older document");
        }
        PdfWordConverter converter;
        converter.setProfileFolder(_dir->filePath("office-profile"));
        // Both limits are one second, so the run ends by time limit well within the 20-second
        // bound checked below.
        converter.setTimeouts(1000, 1000);
        QElapsedTimer clock;
        clock.start();
        const auto result = run(converter, pdf, 30'000);
        QCOMPARE(int(result.status), int(Status::TimedOut));
        QCOMPARE(int(result.via), int(Via::LibreOffice));
        QVERIFY(clock.elapsed() < 20'000);
        // The script writes the pid file itself, so its appearance may lag behind the result.
        QTRY_VERIFY(QFile::exists(childPid));
        QFile pidFile(childPid);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 pid = pidFile.readAll().trimmed().toLongLong();
        QVERIFY(pid > 0);
        // Allows up to five seconds for the killed child to disappear or become a zombie.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 5000);
        QFile old(_dir->filePath("b.docx"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older document"));
    }

    // Cancel ends the run at once; a failing program's own words are the error.
    void cancelAndFailure() {
        // The fake office program sleeps for 300 seconds, so the run is still in progress when
        // cancel() is called.
        writeScript(QDir(bin()).filePath("soffice"), "/bin/sleep 300\n");
        _env->set("PATH", bin());
        const QString pdf = _dir->filePath("c.pdf");
        writePdf(pdf, QStringLiteral("x"));
        PdfWordConverter converter;
        converter.setProfileFolder(_dir->filePath("office-profile"));
        QSignalSpy done(&converter, &PdfWordConverter::finished);
        converter.start(pdf);
        QVERIFY(converter.busy());
        converter.cancel();
        QVERIFY(!converter.busy());
        // No event loop has run since cancel(), so finished must have been emitted synchronously
        // inside cancel().
        QCOMPARE(done.count(), 1);
        QCOMPARE(int(done.first().first().value<PdfWordConverter::Result>().status),
                 int(Status::Cancelled));

        // The script is replaced, and the same converter is reused after the cancel.
        writeScript(QDir(bin()).filePath("soffice"), "echo 'Error: source file could not be "
                                                     "loaded' >&2\nexit 1\n");
        const auto failed = run(converter, pdf, 30'000);
        QCOMPARE(int(failed.status), int(Status::Failed));
        // The script's stderr line becomes the result's detail text.
        QVERIFY2(failed.detail.contains("could not be loaded"), qPrintable(failed.detail));
    }
};

// QTEST_MAIN rather than the GUI-less variant, since the test PDFs are painted with fonts.
QTEST_MAIN(TstPdfWord)
#include "tst_pdf_word.moc"
