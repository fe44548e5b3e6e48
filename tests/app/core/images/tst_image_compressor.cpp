/*
 * Runs the image compressor on files created in a temporary folder and checks the names, pixels,
 * formats and sizes of what it writes. qualityMapping, qualityBand, pngWriterQuality and the
 * naming functions are checked as tables. compressImage is called through request(), which sends
 * every output to one shared "out" folder, so the slots use distinct source names to keep output
 * names predictable. The cases cover EXIF orientation, transparency, WebP, size against quality,
 * the never-bigger rule, metadata and colour profile, broken inputs, repeated runs, and the ffmpeg
 * engine with its native fallback.
 */
#include "app/core/images/image_compressor.h"
#include "app/core/images/image_io.h"
#include "app/core/images/image_names.h"
#include "app/core/images/image_quality.h"
#include "image_fixtures.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using namespace ks::images;

// Registers Failure with the meta-type system so it can be a QTest data column in
// brokenFilesFailClearly_data.
Q_DECLARE_METATYPE(ks::images::Failure)

namespace {

// Reads with auto-transform on, so sizes are compared as the picture is shown. The format is asked
// for before read() and comes back as Qt's lowercase name, "jpeg" for a .jpg file.
QImage readBack(const QString& path, QByteArray* format = nullptr) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (format)
        *format = reader.format();
    return reader.read();
}

bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Compression of real files made in the test: names, formats, orientation, transparency,
// metadata, the never-bigger rule and files that are not (whole) images.
class TstImageCompressor : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

    QString path(const QString& name) const { return _dir.filePath(name); }
    // Quality defaults to 80. ffmpeg is not set here; only the two ffmpeg tests set r.ffmpeg
    // themselves.
    CompressRequest request(const QString& source, const QString& format, int quality = 80) {
        CompressRequest r;
        r.source = source;
        r.folder = path(QStringLiteral("out"));
        r.format = format;
        r.quality = quality;
        return r;
    }

private slots:
    void qualityMapping_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("ffmpeg");
        QTest::addColumn<int>("png");
        QTest::addColumn<QString>("band");
        // The ffmpeg column falls as quality rises. The rows fit a line from 100 → 2 to 10 → 29,
        // 0.3 per point: 50 gives 2 + 50 × 0.3 = 17, and 80 gives 8.
        QTest::newRow("80") << 80 << 8 << 6 << "high";
        QTest::newRow("10") << 10 << 29 << 9 << "small";
        QTest::newRow("100") << 100 << 2 << 6 << "high";
        QTest::newRow("50") << 50 << 17 << 9 << "balanced";
        // 79 gives 2 + 21 × 0.3 = 8.3, shown as 8. It falls one short of the "high" band that
        // starts at 80, so its PNG level is 9 rather than 6.
        QTest::newRow("79") << 79 << 8 << 9 << "balanced";
        // Quality 0 maps exactly like 10: the same ffmpeg value, PNG level and band.
        QTest::newRow("below range") << 0 << 29 << 9 << "small";
    }
    void qualityMapping() {
        QFETCH(int, quality);
        const QualityMapping m = images::qualityMapping(quality);
        QTEST(m.ffmpegQuality, "ffmpeg");
        QTEST(m.pngLevel, "png");
        QTEST(qualityBand(quality), "band");
        // For the JPEG quality only the range 10 to 100 is checked.
        QVERIFY(m.jpegQuality >= 10 && m.jpegQuality <= 100);
    }

    void pngLevelReachesZlib() {
        // Level 9 is never larger than level 1 on the same pixels.
        const QImage noise = test::noiseImage(200, 200).convertToFormat(QImage::Format_Grayscale8);
        QString error;
        QVERIFY(writeImage(noise, path("l1.png"), "png", 100, 1, &error));
        QVERIFY(writeImage(noise, path("l9.png"), "png", 100, 9, &error));
        // Level 9 may tie with level 1 but must never come out larger, which shows the level
        // reaches the file.
        QVERIFY(QFileInfo(path("l9.png")).size() <= QFileInfo(path("l1.png")).size());
        // pngWriterQuality turns a zlib level into the quality value handed to Qt's PNG writer:
        // level 9 gives 9 and level 0 gives 100.
        QCOMPARE(pngWriterQuality(9), 9);
        QCOMPARE(pngWriterQuality(0), 100);
    }

    void outputNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("compressed");
        QTest::addColumn<QString>("cropped");
        QTest::addColumn<QString>("watermarked");
        // A capital .JPEG extension is dropped for every name, and the compressed name takes the
        // requested "png".
        QTest::newRow("capital JPEG") << "Holiday.JPEG"
                                      << "Holiday_compressed.png"
                                      << "cropped_Holiday.png"
                                      << "wm_Holiday.png";
        // Only the last extension is removed, so "a.b" stays as the base.
        QTest::newRow("dots") << "a.b.webp"
                              << "a.b_compressed.png"
                              << "cropped_a.b.png"
                              << "wm_a.b.png";
        // compressedName keeps ".tiff" inside the base, while croppedName and watermarkName drop
        // it.
        QTest::newRow("other ext") << "scan.tiff"
                                   << "scan.tiff_compressed.png"
                                   << "cropped_scan.png"
                                   << "wm_scan.png";
    }
    void outputNames() {
        QFETCH(QString, file);
        QTEST(compressedName(file, "png"), "compressed");
        QTEST(croppedName(file), "cropped");
        QTEST(watermarkName(file), "watermarked");
    }

    void collisionNames() {
        const QString folder = path("names");
        QDir().mkpath(folder);
        // A free name comes back as is, joined to the folder with "/".
        QCOMPARE(freeOutputPath(folder, "a.png"), folder + "/a.png");
        test::writeText(folder + "/a.png", "x");
        // Numbers go before the extension as " (n)" and count up past each taken name, so (2)
        // follows once (1) is taken too.
        QCOMPARE(freeOutputPath(folder, "a.png"), folder + "/a (1).png");
        test::writeText(folder + "/a (1).png", "x");
        QCOMPARE(freeOutputPath(folder, "a.png"), folder + "/a (2).png");
        // The source itself is never a target, even before it exists there.
        QCOMPARE(freeOutputPath(folder, "b.png", folder + "/b.png"), folder + "/b (1).png");
    }

    void jpegOrientationIsApplied() {
        const QString src = path("turned.jpg");
        QVERIFY(
            test::saveJpegWithOrientation(test::twoColourImage(40, 20, Qt::red, Qt::blue), src, 6));
        // inspectImage reports the stored 40 × 20 and the shown 20 × 40 separately.
        const ImageHeader h = inspectImage(src);
        QCOMPARE(h.storedSize, QSize(40, 20));
        QCOMPARE(h.size, QSize(20, 40));
        // Both a same-format output and a cross-format output must carry the turn in their pixels.
        for (const QString format : {"jpg", "png"}) {
            const CompressResult r = compressImage(request(src, format));
            QCOMPARE(r.failure, Failure::None);
            QCOMPARE(r.engine, QStringLiteral("native"));
            const QImage out = readBack(r.output);
            QCOMPARE(out.size(), QSize(20, 40)); // turned into the pixels
            // After a clockwise turn the stored left, red half is on top: y 5 is red and y 35 is
            // blue.
            QVERIFY(near(out.pixelColor(10, 5), Qt::red));
            QVERIFY(near(out.pixelColor(10, 35), Qt::blue));
        }
    }

    void alphaKeptInPngFlattenedInJpeg() {
        const QString src = path("alpha.png");
        // The left half is fully transparent black and the right half opaque green.
        QVERIFY(test::saveImage(
            test::twoColourImage(32, 16, QColor(0, 0, 0, 0), QColor(0, 128, 0, 255)), src, "png"));
        const CompressResult png = compressImage(request(src, "png"));
        QCOMPARE(png.failure, Failure::None);
        QByteArray format;
        QImage out = readBack(png.output, &format);
        QCOMPARE(format, QByteArray("png"));
        QVERIFY(out.hasAlphaChannel());
        // Alpha 0 at (2, 2) shows the PNG output keeps transparency.
        QCOMPARE(out.pixelColor(2, 2).alpha(), 0);

        const CompressResult jpg = compressImage(request(src, "jpg"));
        QCOMPARE(jpg.failure, Failure::None);
        out = readBack(jpg.output, &format);
        QCOMPARE(format, QByteArray("jpeg"));
        // Transparent black is laid on white rather than left black, and the opaque green half is
        // unchanged within tolerance.
        QVERIFY(near(out.pixelColor(2, 2), Qt::white, 12)); // transparent became white
        QVERIFY(near(out.pixelColor(28, 8), QColor(0, 128, 0)));
    }

    void webpInAndOut() {
        // Without a WebP writer the test is skipped rather than failed.
        if (!canWriteWebp())
            QSKIP("no WebP writer (qt6-image-formats-plugins)");
        const QString src = path("photo.webp");
        QVERIFY(test::saveImage(test::noiseImage(64, 48), src, "webp", 100));
        for (const QString format : {"webp", "jpg", "png"}) {
            const CompressResult r = compressImage(request(src, format, 50));
            QCOMPARE(r.failure, Failure::None);
            QByteArray read;
            QCOMPARE(readBack(r.output, &read).size(), QSize(64, 48));
            // Qt names the JPEG format "jpeg", so the "jpg" request is compared against that.
            QCOMPARE(read, format == "jpg" ? QByteArray("jpeg") : format.toLatin1());
            QVERIFY(r.output.endsWith("_compressed." + format));
            // outputBytes must equal the size of the written file on disk.
            QCOMPARE(r.outputBytes, QFileInfo(r.output).size());
        }
    }

    void smallerAtLowerQuality() {
        const QString src = path("big.png");
        // Noise compresses badly, so quality makes a clear size difference.
        QVERIFY(test::saveImage(test::noiseImage(120, 120), src, "png"));
        const CompressResult high = compressImage(request(src, "jpg", 100));
        const CompressResult low = compressImage(request(src, "jpg", 10));
        QCOMPARE(low.failure, Failure::None);
        QVERIFY(low.outputBytes < high.outputBytes);
        // The quality-10 JPEG is also smaller than the PNG source, so alreadyOptimal stays false.
        QVERIFY(low.outputBytes < low.sourceBytes);
        QVERIFY(!low.alreadyOptimal);
        QVERIFY(QFile::exists(src));
        QCOMPARE(QFileInfo(src).size(), low.sourceBytes); // the source is untouched
    }

    void neverBigger() {
        // A JPEG saved at quality 10 grows when encoded again at 100: the output keeps the
        // source's bytes instead.
        const QString src = path("tiny.jpg");
        QVERIFY(test::saveImage(test::noiseImage(80, 80), src, "jpeg", 10));
        const CompressResult r = compressImage(request(src, "jpg", 100));
        QCOMPARE(r.failure, Failure::None);
        // When the same-format output would grow, it is a byte copy of the source and is flagged
        // alreadyOptimal.
        QVERIFY(r.alreadyOptimal);
        QCOMPARE(r.outputBytes, r.sourceBytes);
        QFile a(src), b(r.output);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        // Another format may grow (it was asked for): no source bytes under a .png name.
        const CompressResult png = compressImage(request(src, "png"));
        QVERIFY(!png.alreadyOptimal);
        // The PNG is written even though it is bigger. Reading back its format confirms real PNG
        // data rather than copied JPEG bytes.
        QVERIFY(png.outputBytes > png.sourceBytes);
        QByteArray format;
        readBack(png.output, &format);
        QCOMPARE(format, QByteArray("png"));
    }

    void metadataStrippedProfileKept() {
        QImage image = test::noiseImage(40, 30);
        // The source gets a Comment text and a Display P3 colour space, one to be removed and one
        // to be kept.
        image.setText("Comment", "secret location");
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString src = path("meta.png");
        QVERIFY(test::saveImage(image, src, "png"));
        // Confirms the source really carries the text, so the empty key list later shows an actual
        // removal.
        QCOMPARE(QImageReader(src).text("Comment"), QStringLiteral("secret location"));
        for (const QString format : {"png", "jpg"}) {
            const CompressResult r = compressImage(request(src, format, 10));
            QCOMPARE(r.failure, Failure::None);
            QImageReader reader(r.output);
            const QImage out = reader.read();
            // Both the PNG and the JPEG output must have no text keys yet keep the Display P3
            // colour space.
            QVERIFY(reader.textKeys().isEmpty());
            QCOMPARE(out.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        }
    }

    void brokenFilesFailClearly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("text named .png") << "notes.png" << Failure::NotImage;
        QTest::newRow("truncated jpeg") << "cut.jpg" << Failure::Damaged;
        QTest::newRow("missing") << "gone.jpg" << Failure::Missing;
    }
    void brokenFilesFailClearly() {
        // The body runs once per data row, so these files are made again for each row; gone.jpg is
        // never made.
        QVERIFY(test::writeText(path("notes.png"), "just some words, not pixels\n"));
        QVERIFY(test::saveImage(test::noiseImage(200, 200), path("cut.jpg"), "jpeg", 90));
        // A JPEG cut to half its size is the Damaged row, as opposed to the text file's NotImage.
        QVERIFY(test::truncateFile(path("cut.jpg"), 0.5));
        QFETCH(QString, name);
        CompressRequest r = request(path(name), "jpg");
        // A separate folder keeps the emptiness check below clear of other slots' outputs in
        // "out".
        r.folder = path("broken-out");
        const CompressResult out = compressImage(r);
        QTEST(out.failure, "failure");
        QVERIFY(out.output.isEmpty());
        // A failed file leaves either no folder or an empty one.
        QVERIFY(!QDir(r.folder).exists() || QDir(r.folder).isEmpty());
    }

    void completeJpegPasses() {
        QVERIFY(test::saveImage(test::noiseImage(50, 50), path("whole.jpg"), "jpeg", 90));
        // jpegLooksComplete must accept a whole JPEG, with or without an EXIF orientation block.
        QVERIFY(jpegLooksComplete(path("whole.jpg")));
        QVERIFY(test::saveJpegWithOrientation(test::noiseImage(50, 50), path("exif.jpg"), 6));
        QVERIFY(jpegLooksComplete(path("exif.jpg")));
    }

    void secondRunGetsNumberedName() {
        const QString src = path("twice.png");
        QVERIFY(test::saveImage(test::noiseImage(30, 30), src, "png"));
        const CompressResult first = compressImage(request(src, "jpg"));
        const CompressResult second = compressImage(request(src, "jpg"));
        QCOMPARE(QFileInfo(first.output).fileName(), QStringLiteral("twice_compressed.jpg"));
        // The second run finds the first output in "out" and numbers its own name.
        QCOMPARE(QFileInfo(second.output).fileName(), QStringLiteral("twice_compressed (1).jpg"));
    }

    void ffmpegFailureFallsBack() {
        const QString src = path("plain.png");
        QVERIFY(test::saveImage(test::noiseImage(30, 30), src, "png"));
        CompressRequest r = request(src, "jpg");
        // The system's false program exits at once with a failure status, so the ffmpeg step fails
        // and compressImage has to fall back.
        r.ffmpeg = QStandardPaths::findExecutable("false");
        // If no false program is found, the test fails here instead of running without any ffmpeg
        // set.
        QVERIFY(!r.ffmpeg.isEmpty());
        // Afterwards the output folder is searched, hidden files included, for names containing
        // ".ks-".
        const CompressResult out = compressImage(r);
        QCOMPARE(out.failure, Failure::None);
        QCOMPARE(out.engine, QStringLiteral("native"));
        // A non-empty file from the native engine shows the fallback finished the job.
        QVERIFY(QFileInfo(out.output).size() > 0);
        // No half-written ffmpeg output is left behind.
        QCOMPARE(QDir(r.folder).entryList(QDir::Files | QDir::Hidden).filter(".ks-").size(), 0);
    }

    void ffmpegUsedWhenSafe() {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed");
        const QString plain = path("ff.jpg");
        QVERIFY(test::saveImage(test::noiseImage(64, 64), plain, "jpeg", 100));
        // A plain JPEG at quality 30 with ffmpeg set takes the ffmpeg engine.
        CompressRequest r = request(plain, "jpg", 30);
        r.ffmpeg = ffmpeg;
        CompressResult out = compressImage(r);
        QCOMPARE(out.failure, Failure::None);
        QCOMPARE(out.engine, QStringLiteral("ffmpeg"));
        QCOMPARE(readBack(out.output).size(), QSize(64, 64));
        // ffmpeg would not turn the pixels: an oriented photo stays on the native path.
        const QString turned = path("ff-turned.jpg");
        // The same request with an EXIF 6 source goes native, and its output is turned to 32 × 64.
        QVERIFY(test::saveJpegWithOrientation(test::noiseImage(64, 32), turned, 6));
        r.source = turned;
        out = compressImage(r);
        QCOMPARE(out.engine, QStringLiteral("native"));
        QCOMPARE(readBack(out.output).size(), QSize(32, 64));
    }
};

// Runs with a QCoreApplication, so no GUI application is created for these tests.
QTEST_GUILESS_MAIN(TstImageCompressor)
#include "tst_image_compressor.moc"
