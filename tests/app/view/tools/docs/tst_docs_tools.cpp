/*
 * Tests the OCR and PDF-to-Word tool view models. A screen capture object hands out a prepared
 * ScreenImage and counts captures, a manual clock drives the delays, and a shell records open
 * requests. init builds a fresh temporary folder, backend rig and environment for each test, and
 * cleanup destroys them in reverse order. The region tests drive startRegion, finishRegion and
 * cancelRegion and follow the launcherHidden signal. The other tests check the whole-screen delay,
 * copying, handing text to the translator through openToolWith, missing language data, and a PDF
 * tool with no converter on PATH.
 */
#include "docs/docs_texts.h"
#include "docs/ocr_tool.h"
#include "docs/pdf_to_word_tool.h"
#include "platform/fake/fake_screen_capture.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "support/test_env.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

namespace {

// OCR of a picture of a few lines takes seconds, longer in the sanitizer build on a busy machine.
constexpr int kOcrWaitMs = 300'000;

// A screen of `size` physical pixels with lines of text, each in a line box whose top-left
// corner is given.
platform::ScreenImage screenWith(QSize size, const QList<QPair<QPoint, QString>>& texts,
                                 int pixelSize = 40) {
    // Draws each text left-aligned and vertically centred in a box 1.5 times the pixel size high,
    // for example 60 px for a 40 px font, reaching from its x to the right edge. The pixels are
    // then copied into a row-major buffer indexed y * width + x.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (const auto& [at, text] : texts)
            painter.drawText(QRect(at.x(), at.y(), size.width() - at.x(), pixelSize * 3 / 2),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    platform::ScreenImage shot;
    shot.width = image.width();
    shot.height = image.height();
    // The element count is computed in std::size_t rather than int.
    shot.pixels.resize(std::size_t(shot.width) * std::size_t(shot.height));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels[std::size_t(y) * shot.width + x] = image.pixel(x, y);
    return shot;
}

// Keeps only the trimmed non-blank lines, so spacing and empty lines in OCR output do not affect
// comparisons.
QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

} // namespace

// Every member is rebuilt in init and held by unique_ptr, so cleanup can destroy them in a chosen
// order after each test.
class TstDocsTools : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<test::ScopedEnv> _env;
    std::unique_ptr<test::BackendRig> _rig;
    std::unique_ptr<test::ManualTimerSource> _clock;
    std::unique_ptr<platform::fake::FakeShell> _shell;
    std::unique_ptr<platform::fake::FakeScreenCapture> _screen;
    // Each openToolWith request is recorded here as a tool key with its input map.
    QList<QPair<QString, QVariantMap>> _opened;

    ToolScreenContext context(const QString& key, const QString& title) {
        ToolScreenContext c{_rig->client, *_clock, *_shell, key, title, {}, {}, {}, {}};
        // The recorder replaces openToolWith, so a request such as sendToTranslator lands in
        // _opened instead of opening a screen.
        c.openToolWith = [this](const QString& k, const QVariantMap& input) {
            _opened.append({k, input});
        };
        return c;
    }

private slots:
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        // The rig sets its own folders; this test's come after, over them.
        _rig = std::make_unique<test::BackendRig>();
        // The private folder is created before ScopedEnv points the private folders at it.
        QVERIFY(QDir().mkpath(_dir->filePath("private")));
        _env = std::make_unique<test::ScopedEnv>();
        _env->setPrivateFolders(_dir->filePath("private"));
        _env->set("TEMP", _dir->filePath("temp"));
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        _screen = std::make_unique<platform::fake::FakeScreenCapture>();
        _opened.clear();
    }
    // Runs in reverse order of init, so this test's environment is undone before the rig, and the
    // rig before the folder it may use.
    void cleanup() {
        _screen.reset();
        _shell.reset();
        _clock.reset();
        _env.reset();
        _rig.reset();
        _dir.reset();
    }

    // A region dragged on a 150 % screen: the overlay is 1280 × 720 logical pixels over a
    // 1920 × 1080 picture; only the text inside the rectangle is read.
    void regionOnScaledScreen() {
        // The first line sits at physical (150, 170), outside the region dragged below; the second
        // sits at (600, 470), inside it.
        _screen->next = screenWith({1920, 1080}, {{{150, 170}, QStringLiteral("ELSEWHERE TEXT")},
                                                  {{600, 470}, QStringLiteral("Kestrova 2026")}});
        _screen->next->scale = 1.5;
        OcrTool tool(context("toolOcr", "OCR 识字"), *_screen);
        QSignalSpy hidden(&tool, &OcrTool::launcherHidden);
        tool.startRegion();
        QVERIFY(tool.selecting());
        // startRegion takes one capture up front and saves it as ks_ocr_capture.png, which the
        // overlay shows as the frozen shot.
        QCOMPARE(_screen->captures, 1);
        QVERIFY(tool.frozenShot().isLocalFile());
        QVERIFY(QFileInfo(tool.frozenShot().toLocalFile()).isFile());
        QCOMPARE(QFileInfo(tool.screenshotPath()).fileName(), QString("ks_ocr_capture.png"));
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(hidden.first().first().toBool(), true);
        // Physical 570..1020 × 440..545 around the second line, in the overlay's pixels.
        tool.finishRegion(380, 293.3, 300, 70, 1280, 720);
        QVERIFY(!tool.selecting());
        QCOMPARE(hidden.count(), 2);
        QCOMPARE(hidden.last().first().toBool(), false);
        // Recognition starts as soon as the region is finished, after the launcher is shown again.
        QVERIFY(tool.busy());
        QCOMPARE(tool.status(), docs::Texts::ocrRecognizing());
        QTRY_VERIFY_WITH_TIMEOUT(!tool.busy(), kOcrWaitMs);
        QCOMPARE(tool.errorText(), QString());
        QCOMPARE(lines(tool.resultText()), QStringList{"Kestrova 2026"});
        QCOMPARE(tool.sourceLabel(), docs::Texts::ocrSourceRegion());
    }

    // Escape on the overlay (or a click without a drag) reads nothing and brings the launcher
    // back; a screen that gives no picture says so.
    void regionCancelledOrUnavailable() {
        _screen->next = screenWith({400, 300}, {});
        OcrTool tool(context("toolOcr", "OCR 识字"), *_screen);
        QSignalSpy hidden(&tool, &OcrTool::launcherHidden);
        tool.startRegion();
        // Cancelling shows the launcher again, so the spy holds a hide and a show.
        tool.cancelRegion();
        QVERIFY(!tool.selecting());
        QVERIFY(!tool.busy());
        QCOMPARE(hidden.count(), 2);
        tool.startRegion();
        // A 1 × 1 region counts as a click without a drag: selection ends, nothing is recognised
        // and no result appears.
        tool.finishRegion(10, 10, 1, 1, 400, 300);
        QVERIFY(!tool.selecting());
        QVERIFY(!tool.busy());
        QVERIFY(!tool.hasResult());

        // With no prepared picture the capture fails, so startRegion does not enter selection and
        // reports the error at once; captureScreen reports the same error after its delay.
        _screen->next.reset();
        tool.startRegion();
        QVERIFY(!tool.selecting());
        QCOMPARE(tool.errorText(), QString("截屏失败"));
        tool.captureScreen();
        // The clock of this test starts at zero, so advancing to kCaptureDelayMs fires the delayed
        // capture.
        _clock->advanceTo(OcrTool::kCaptureDelayMs);
        QVERIFY(!tool.busy());
        QCOMPARE(tool.errorText(), QString("截屏失败"));
    }

    // The whole screen three seconds after the click; the text keeps its two lines, is copied
    // and handed to the translator.
    void wholeScreenCopyAndTranslate() {
        // Two lines with a 44 px font, their boxes 88 px apart, which must come back as two
        // separate lines.
        _screen->next = screenWith({900, 300},
                                   {{{40, 40}, QStringLiteral("青梭本地工作台")},
                                    {{40, 128}, QStringLiteral("Kestrova 2026")}},
                                   44);
        OcrTool tool(context("toolOcr", "OCR 识字"), *_screen);
        tool.captureScreen();
        QVERIFY(tool.busy());
        QCOMPARE(tool.status(), QString("3秒后截屏..."));
        // One millisecond before the delay nothing has been captured; at the delay exactly one
        // capture happens.
        _clock->advanceTo(OcrTool::kCaptureDelayMs - 1);
        QCOMPARE(_screen->captures, 0);
        _clock->advanceTo(OcrTool::kCaptureDelayMs);
        QCOMPARE(_screen->captures, 1);
        QCOMPARE(tool.status(), QString("识别中..."));
        QTRY_VERIFY_WITH_TIMEOUT(!tool.busy(), kOcrWaitMs);
        QCOMPARE(tool.errorText(), QString());
        QCOMPARE(lines(tool.resultText()), QStringList({"青梭本地工作台", "Kestrova 2026"}));

        tool.copyResult();
        QCOMPARE(QGuiApplication::clipboard()->text(), tool.resultText());
        QVERIFY(tool.copied());
        // The copied flag lasts kCopiedMs from the copy, which happened at kCaptureDelayMs on this
        // clock.
        _clock->advanceTo(OcrTool::kCaptureDelayMs + OcrTool::kCopiedMs);
        QVERIFY(!tool.copied());

        // Opens toolAiTranslate with the recognised text under the "text" key.
        tool.sendToTranslator();
        QCOMPARE(_opened.size(), 1);
        QCOMPARE(_opened.first().first, QString("toolAiTranslate"));
        QCOMPARE(_opened.first().second.value("text").toString(), tool.resultText());
    }

    // An image file without its language data: the packages to install are named. Files that
    // are no image are refused by name.
    void imageFilesAndMissingData() {
        const QString png = _dir->filePath("words.png");
        QImage(200, 80, QImage::Format_RGB32).save(png);
        const QString text = _dir->filePath("notes.txt");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        QTemporaryDir noData;
        OcrTool tool(context("toolOcr", "OCR 识字"), *_screen);
        // An empty data folder leaves OCR without any language data, which must produce the
        // install hint instead of a result.
        tool.setDataPath(noData.path());
        // A file that is no image is refused with its file name in the error, and no recognition
        // starts.
        tool.recognizeDropped({QUrl::fromLocalFile(text)});
        QCOMPARE(tool.errorText(), QString("无法读取图片: notes.txt"));
        QVERIFY(!tool.busy());
        // With the text file and the PNG dropped together, the PNG becomes the source.
        tool.recognizeDropped({QUrl::fromLocalFile(text), QUrl::fromLocalFile(png)});
        QCOMPARE(tool.sourceLabel(), QString("words.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!tool.busy(), 30'000);
        QCOMPARE(tool.errorText(),
                 QString("缺少OCR语言数据。请安装: sudo apt install tesseract-ocr-chi-sim "
                         "tesseract-ocr-eng"));
        QVERIFY(!tool.hasResult());
    }

    // Without pdf2docx and LibreOffice the footer and the error say what to install; only PDF
    // files are taken.
    void pdfWithoutConverters() {
        QDir().mkpath(_dir->filePath("bin"));
        // PATH holds only an empty folder, so neither pdf2docx nor LibreOffice can be found.
        _env->set("PATH", _dir->filePath("bin"));
        const QString pdf = _dir->filePath("Quarterly.pdf");
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.drawText(QPoint(100, 100), QStringLiteral("x"));
        }
        PdfToWordTool tool(context("toolPdf2word", "PDF转Word"));
        QCOMPARE(tool.footer(), docs::Texts::pdfFooterNone());
        QVERIFY(tool.footer().contains("libreoffice-writer-nogui"));
        // A path that is not a PDF is refused before any conversion.
        tool.choose(_dir->filePath("missing.txt"));
        QCOMPARE(tool.errorText(), QString("请选择PDF文件"));
        tool.chooseDropped({QUrl::fromLocalFile(pdf)});
        QCOMPARE(tool.pdfName(), QString("Quarterly.pdf"));
        QVERIFY(tool.sizeText().endsWith(" KB"));
        QCOMPARE(tool.errorText(), QString());
        // With no converter, convert fails at once without going busy and leaves no output path,
        // so openResult has nothing to open and the shell records no call.
        tool.convert();
        QVERIFY(!tool.busy());
        QCOMPARE(tool.errorText(), docs::Texts::pdfNoTool());
        QVERIFY(tool.errorText().contains("sudo apt install libreoffice-writer-nogui"));
        QCOMPARE(tool.outputPath(), QString());
        tool.openResult();
        QVERIFY(_shell->calls.empty());
    }
};

QTEST_MAIN(TstDocsTools)
#include "tst_docs_tools.moc"
