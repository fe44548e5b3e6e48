/*
 * Tests the screen-text recognition path: mapping a rectangle dragged on the overlay to physical
 * image pixels, turning a raw screen capture into a QImage, tidying recognized text, and running
 * recognition either directly or through an asynchronous job. Test images are drawn with QPainter
 * on white paper, so the recognized lines can be compared with known text. Recognition takes a
 * stop flag: false lets the work run, and true yields a Cancelled outcome. The job tests observe
 * the finished signal through QSignalSpy on the test thread.
 */
#include "app/core/ocr/ocr_engine.h"
#include "app/core/ocr/ocr_job.h"
#include "app/core/ocr/ocr_text.h"
#include "app/core/ocr/screen_region.h"

#include <QFont>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

namespace {

// White paper with black lines of text, larger than screen text.
QImage drawnText(const QStringList& lines, QSize size = {900, 300}, QPoint at = {40, 40},
                 int pixelSize = 44) {
    // RGB32 has no alpha channel, so the white fill gives a fully opaque page.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = at.y();
    for (const QString& line : lines) {
        // Each line gets a box 1.5 times the pixel size high, centred vertically. With the default
        // 44 that box is 66 pixels high, so the glyphs fit inside it.
        painter.drawText(QRect(at.x(), y, size.width() - at.x(), pixelSize * 3 / 2),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        // Rows advance by twice the pixel size, which leaves a gap between lines. With 44 and a
        // start of 40, the lines sit at y 40 and 128.
        y += pixelSize * 2;
    }
    return image;
}

// Trims each line and drops blank ones, so comparisons ignore padding and empty lines in the
// recognized text.
QStringList nonEmptyLines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

} // namespace

class TstOcr : public QObject {
    Q_OBJECT

private slots:
    // A rectangle dragged on the overlay, in its logical pixels, cut from the physical picture.
    void regionMaths_data() {
        QTest::addColumn<QRectF>("dragged");
        QTest::addColumn<QSizeF>("overlay");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("expected");
        const QSizeF hd(1280, 720);
        const QSize full(1920, 1080);
        // The overlay is 1280 by 720 and the image 1920 by 1080, so the scale is 1.5. A drag at
        // 100,200 of size 300x40 becomes 150,300 of size 450x60.
        QTest::newRow("1.5: whole pixels")
            << QRectF(100, 200, 300, 40) << hd << full << QRect(150, 300, 450, 60);
        // A negative width and height, from dragging toward the top left, must give the same
        // rectangle as the row above.
        QTest::newRow("1.5: dragged up and left")
            << QRectF(400, 240, -300, -40) << hd << full << QRect(150, 300, 450, 60);
        // 10.3 * 1.5 = 15.45 and 30.3 * 1.5 = 45.45: partly covered pixels are kept.
        QTest::newRow("1.5: fractions widen outwards")
            << QRectF(10.3, 10.3, 20, 20) << hd << full << QRect(15, 15, 31, 31);
        // The drag spans 1200..1400, which scales to 1800..2100 and is clipped at 1920, giving
        // width 120. It also spans 700..800, which becomes 1050..1200 and is clipped at 1080,
        // giving height 30.
        QTest::newRow("1.5: past the edge is cut off")
            << QRectF(1200, 700, 200, 100) << hd << full << QRect(1800, 1050, 120, 30);
        // The drag spans -50..50, which scales to -75..75; the part below zero is cut off, leaving
        // 0..75 on both axes.
        QTest::newRow("1.5: from outside the screen")
            << QRectF(-50, -50, 100, 100) << hd << full << QRect(0, 0, 75, 75);
        // A 2 by 2 drag would scale to 3 by 3 pixels, yet a null rectangle is expected, so a drag
        // this small counts as a click.
        QTest::newRow("1.5: a click is no region") << QRectF(10, 10, 2, 2) << hd << full << QRect();
        QTest::newRow("1.0: the same pixels")
            << QRectF(5, 6, 70, 80) << QSizeF(1920, 1080) << full << QRect(5, 6, 70, 80);
        QTest::newRow("2.0: doubled")
            << QRectF(5, 6, 70, 80) << QSizeF(960, 540) << full << QRect(10, 12, 140, 160);
        // A zero overlay size gives no usable scale, and the expected result is a null rectangle.
        QTest::newRow("no overlay size") << QRectF(5, 6, 70, 80) << QSizeF(0, 0) << full << QRect();
    }
    void regionMaths() {
        QFETCH(QRectF, dragged);
        QFETCH(QSizeF, overlay);
        QFETCH(QSize, image);
        QFETCH(QRect, expected);
        QCOMPARE(ScreenRegion::toImagePixels(dragged, overlay, image), expected);
    }

    void screenImageBecomesQImage() {
        platform::ScreenImage shot;
        shot.width = 3;
        shot.height = 2;
        // Pixels are row-major 0xAARRGGBB words, three per row, so the sixth word lands at column
        // 2, row 1.
        shot.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                       0xFF000000u, 0xFFFFFFFFu, 0xFF123456u};
        const QImage image = ScreenRegion::toImage(shot);
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.pixel(0, 0), QRgb(0xFFFF0000u));
        QCOMPARE(image.pixel(2, 1), QRgb(0xFF123456u));
        shot.pixels.pop_back(); // fewer pixels than the size says
        QVERIFY(ScreenRegion::toImage(shot).isNull());
        // A default-constructed capture, with no size and no pixels, also gives a null image.
        QVERIFY(ScreenRegion::toImage(platform::ScreenImage{}).isNull());
    }

    void tidy_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // Blanks between Han characters are removed, and the trailing newline goes as well.
        QTest::newRow("blanks between Chinese characters")
            << QString("青 梭 本 地 工 作 台\n") << QString("青梭本地工作台");
        QTest::newRow("blanks next to Latin stay")
            << QString("中 文 abc 2026 中 文") << QString("中文 abc 2026 中文");
        QTest::newRow("line breaks stay, trailing blanks go")
            << QString("Kestrova 2026  \nsecond line\n") << QString("Kestrova 2026\nsecond line");
        // Runs of empty lines shrink to a single one, and the final line holding only a form feed
        // is dropped as blank.
        QTest::newRow("one empty line between blocks")
            << QString("a\n\n\n\nb\n\f") << QString("a\n\nb");
        QTest::newRow("leading empty lines") << QString("\n\nx") << QString("x");
        QTest::newRow("full-width punctuation")
            << QString("你 好 ， 世 界") << QString("你好，世界");
    }
    void tidy() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(OcrText::tidy(raw), expected);
    }

    void packagesForLanguages() {
        // Both cases expect a fixed prefix followed by the language code, with underscores turned
        // into hyphens.
        QCOMPARE(OcrEngine::packageFor("chi_sim"), QString("tesseract-ocr-chi-sim"));
        QCOMPARE(OcrEngine::packageFor("eng"), QString("tesseract-ocr-eng"));
    }

    // A Chinese and an English line drawn by Qt come back as two lines.
    void readsChineseAndEnglishLines() {
        const QImage image =
            drawnText({QStringLiteral("青梭本地工作台"), QStringLiteral("Kestrova 2026")});
        OcrRequest request;
        request.image = image;
        // recognize reads this flag as a stop request, and false lets recognition run to the end;
        // the true case appears in cancelledJobStaysQuiet.
        const std::atomic<bool> keepGoing{false};
        const OcrOutcome outcome = OcrEngine::recognize(request, keepGoing);
        QCOMPARE(int(outcome.status), int(OcrOutcome::Status::Ok));
        const QStringList lines = nonEmptyLines(outcome.text);
        // The recognized text is printed on failure, so a wrong line count shows what was read.
        QVERIFY2(lines.size() == 2, qPrintable(outcome.text));
        QCOMPARE(lines.at(0), QString("青梭本地工作台"));
        QCOMPARE(lines.at(1), QString("Kestrova 2026"));
    }

    // The job runs off this thread and reports here.
    void jobReportsOnTheCallingThread() {
        OcrJob job;
        QSignalSpy done(&job, &OcrJob::finished);
        OcrRequest request;
        request.image = drawnText({QStringLiteral("Kestrova 2026")}, {700, 160});
        job.start(request);
        // running() is already true when start returns, before any result exists.
        QVERIFY(job.running());
        // Waits up to 300000 ms, five minutes, for the finished signal.
        QVERIFY(done.wait(300'000));
        QVERIFY(!job.running());
        // The first argument of the first emission carries the OcrOutcome inside a QVariant.
        const auto outcome = done.first().first().value<OcrOutcome>();
        QCOMPARE(int(outcome.status), int(OcrOutcome::Status::Ok));
        QVERIFY2(outcome.text.contains("Kestrova 2026"), qPrintable(outcome.text));
    }

    // A cancelled job says nothing more; a stop request ends the engine's work.
    void cancelledJobStaysQuiet() {
        OcrJob job;
        QSignalSpy done(&job, &OcrJob::finished);
        OcrRequest request;
        request.image = drawnText({QStringLiteral("Kestrova 2026")}, {700, 160});
        job.start(request);
        // Cancelling right after start clears running() at once, without waiting for the worker.
        job.cancel();
        QVERIFY(!job.running());
        // The 300 ms wait gives any late finished emission time to be delivered and counted.
        QTest::qWait(300);
        QCOMPARE(done.count(), 0);

        const std::atomic<bool> stop{true};
        QCOMPARE(int(OcrEngine::recognize(request, stop).status),
                 int(OcrOutcome::Status::Cancelled));
    }

    // Without the language files the outcome names the packages that hold them.
    void missingLanguageDataNamesThePackages() {
        // An empty temporary directory used as the data path holds none of the language files.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        OcrRequest request;
        request.image = drawnText({QStringLiteral("x")}, {100, 100});
        request.dataPath = empty.path();
        const std::atomic<bool> keepGoing{false};
        const OcrOutcome outcome = OcrEngine::recognize(request, keepGoing);
        QCOMPARE(int(outcome.status), int(OcrOutcome::Status::MissingLanguage));
        // Both packages are named, Chinese first, since neither language file exists in that
        // directory.
        QCOMPARE(outcome.missingPackages,
                 QStringList({"tesseract-ocr-chi-sim", "tesseract-ocr-eng"}));
    }

    void emptyImageIsRefused() {
        const std::atomic<bool> keepGoing{false};
        // A default request carries a null image and is refused with NoImage.
        QCOMPARE(int(OcrEngine::recognize(OcrRequest{}, keepGoing).status),
                 int(OcrOutcome::Status::NoImage));
    }
};

QTEST_MAIN(TstOcr)
#include "tst_ocr.moc"
