/*
 * Tests the image compression, crop and watermark view models on files made for each test. init
 * creates a fresh BackendRig, manual clock and recording shell, makes a pics folder inside the
 * rig's folder and clears KESTROVA_FFMPEG. cleanup waits for images::imagePool before resetting
 * the rig, so no image job is still running when the rig goes. fiveFiles mixes good and broken
 * inputs so batch tests can check that each failure gets its own row while the batch goes on.
 * state and status read the "state" and "statusText" keys of the row maps the tools expose.
 */
#include "../../../core/images/image_fixtures.h"
#include "app/core/images/image_work.h"
#include "image_compress_tool.h"
#include "image_crop_tool.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "watermark_tool.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <memory>

using namespace ks;

// The three image screens' view models on files made in the test, without a window.
class TstImageTools : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    std::unique_ptr<test::ManualTimerSource> _clock;
    std::unique_ptr<platform::fake::FakeShell> _shell;
    QString _pics;

    // The input map is the last context field; openerHandsOverImages passes "paths" through it.
    ToolScreenContext context(const QString& key, const QVariantMap& input = {}) {
        ToolScreenContext c{_rig->client, *_clock, *_shell, key, {}, {}, {}, {}, input};
        return c;
    }
    QString pic(const QString& name) const { return QDir(_pics).filePath(name); }
    // Five files: three good images, then a text file named .png and a cut-off JPEG in the
    // middle of them.
    QVariantList fiveFiles() {
        test::saveImage(test::noiseImage(120, 90, 1), pic("one.png"), "png");
        test::saveImage(test::noiseImage(120, 90, 2), pic("two.png"), "png");
        test::writeText(pic("notes.png"), "not an image");
        test::saveImage(test::noiseImage(200, 200, 3), pic("cut.jpg"), "jpeg", 90);
        test::truncateFile(pic("cut.jpg"), 0.5);
        test::saveImage(test::noiseImage(120, 90, 4), pic("five.png"), "png");
        return {pic("one.png"), pic("two.png"), pic("notes.png"), pic("cut.jpg"), pic("five.png")};
    }
    // Reads one key of row i's map; a missing key gives an empty string.
    static QString state(const QVariantList& rows, int i) {
        return rows[i].toMap().value("state").toString();
    }
    static QString status(const QVariantList& rows, int i) {
        return rows[i].toMap().value("statusText").toString();
    }

private slots:
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        _pics = _rig->dir.filePath("pics");
        QDir().mkpath(_pics);
        _rig->env.set("KESTROVA_FFMPEG", QString()); // the native path, whatever is installed
    }
    void cleanup() {
        // Waits for image jobs still in the shared pool before the rig and its folder are
        // destroyed.
        images::imagePool().waitForDone();
        _rig.reset();
    }

    void compressTextsAndOptions() {
        ImageCompressTool tool(context("toolImgCompress"));
        QCOMPARE(tool.buttonText(), QStringLiteral("选择图片后开始压缩"));
        QVERIFY(!tool.canStart());
        // A plain path, a map with a "path" key and a file URL are all accepted, which gives three
        // images.
        tool.addImages({pic("a.png"), QVariantMap{{"path", pic("b.jpg")}},
                        QUrl::fromLocalFile(pic("c.webp"))});
        QCOMPARE(tool.buttonText(), QStringLiteral("开始压缩 (3张)"));
        tool.removeImage(1);
        QCOMPARE(tool.count(), 2);
        QCOMPARE(tool.quality(), 80);
        QCOMPARE(tool.qualityHint(), QStringLiteral("高质量：体积略减，画质接近原始"));
        tool.setQuality(44); // the slider's steps are tens
        // 44 is brought down to the step below, 40.
        QCOMPARE(tool.quality(), 40);
        QCOMPARE(tool.qualityHint(), QStringLiteral("高压缩：体积最小，画质有损失"));
        tool.setQuality(50);
        QCOMPARE(tool.qualityHint(), QStringLiteral("均衡：体积明显减小，画质可接受"));
        // With no output folder chosen, the folder text names the temporary folder and the target
        // ends in kestrova_compress.
        QCOMPARE(tool.outputFolderText(), QStringLiteral("临时目录"));
        QVERIFY(tool.targetFolder().endsWith("/kestrova_compress"));
        // After "gif" the format reads jpg, while "png" is accepted as set.
        tool.setFormat("gif");
        QCOMPARE(tool.format(), QStringLiteral("jpg"));
        tool.setFormat("png");
        QCOMPARE(tool.format(), QStringLiteral("png"));
        tool.setOutputFolder(pic("out"));
        QCOMPARE(tool.outputFolderText(), pic("out"));
    }

    void compressRunShowsEachState() {
        ImageCompressTool tool(context("toolImgCompress"));
        tool.addImages(fiveFiles());
        tool.setOutputFolder(pic("out"));
        QVariantList duringThird;
        QString buttonDuringThird;
        // Captures the rows and button text the first time a change arrives while index 2, the
        // third image, is being worked on.
        connect(&tool, &ImageCompressTool::changed, this, [&] {
            if (tool.busy() && tool.current() == 2 && duringThird.isEmpty()) {
                duringThird = tool.images();
                buttonDuringThird = tool.buttonText();
            }
        });
        QSignalSpy finished(&tool, &ImageCompressTool::finished);
        tool.start();
        QVERIFY(tool.busy());
        // Spins the event loop for up to 30 s until the batch ends.
        QVERIFY(finished.wait(30000));

        // While the third was compressed: two results, the third running, two waiting.
        QCOMPARE(buttonDuringThird, QStringLiteral("压缩中 (3/5)..."));
        QCOMPARE(state(duringThird, 0), QStringLiteral("done"));
        QCOMPARE(state(duringThird, 1), QStringLiteral("done"));
        QCOMPARE(status(duringThird, 2), QStringLiteral("压缩中..."));
        QCOMPARE(status(duringThird, 3), QStringLiteral("等待中..."));
        QCOMPARE(status(duringThird, 4), QStringLiteral("等待中..."));

        // The broken files got one line each and the batch went on.
        const QVariantList rows = tool.images();
        QCOMPARE(state(rows, 2), QStringLiteral("failed"));
        QCOMPARE(status(rows, 2), QStringLiteral("不是图片文件：notes.png"));
        QCOMPARE(state(rows, 3), QStringLiteral("failed"));
        QCOMPARE(status(rows, 3), QStringLiteral("图片已损坏或不完整：cut.jpg"));
        for (int i : {0, 1, 4}) {
            QCOMPARE(state(rows, i), QStringLiteral("done"));
            // Every good image reports a saving, a size line with an arrow, and a result.
            QVERIFY(status(rows, i).startsWith(QStringLiteral("节省 -")));
            QVERIFY(rows[i].toMap().value("sizeLine").toString().contains(" → "));
            QVERIFY(rows[i].toMap().value("hasResult").toBool());
        }
        // The output name is the base name plus _compressed with the default jpg extension.
        QCOMPARE(QFileInfo(tool.result(0)->output).fileName(),
                 QStringLiteral("one_compressed.jpg"));
        // Once finished, the button shows the count again instead of progress.
        QCOMPARE(tool.buttonText(), QStringLiteral("开始压缩 (5张)"));
        QVERIFY(!tool.busy());

        tool.openResult(0);
        tool.revealResult(4);
        // Index 2 failed and has no result, so only the two earlier calls reach the shell.
        tool.openResult(2); // no result: nothing opens
        QCOMPARE(_shell->calls.size(), size_t(2));
        QCOMPARE(_shell->calls[0].kind, std::string("open"));
        QCOMPARE(QString::fromStdString(_shell->calls[0].path), tool.result(0)->output);
        QCOMPARE(_shell->calls[1].kind, std::string("reveal"));
    }

    // A file that is no picture is drawn with the "not an image" mark and never handed to an
    // image element: its failure to decode would replace the whole screen with an error.
    void aFileThatIsNoPictureGetsNoThumbnail() {
        const QVariantList files = fiveFiles();
        // Collects the "thumb" value of every row in order.
        auto thumbs = [](const QVariantList& rows) {
            QStringList out;
            for (const QVariant& r : rows)
                out.append(r.toMap().value("thumb").toString());
            return out;
        };
        ImageCompressTool compress(context("toolImgCompress"));
        compress.addImages(files);
        WatermarkTool watermark(context("toolWatermark"));
        watermark.addImages(files);
        for (const QStringList& t : {thumbs(compress.images()), thumbs(watermark.images())}) {
            QCOMPARE(t.size(), 5);
            // The non-image at index 2 gets an empty thumbnail; the good images get their own file
            // URLs.
            QCOMPARE(t.at(2), QString());
            for (int i : {0, 1, 4})
                QCOMPARE(t.at(i), QUrl::fromLocalFile(files.at(i).toString()).toString());
        }
        watermark.setMarkImage({pic("notes.png")});
        // The mark image follows the same rule: an empty thumbnail for the non-image and the file
        // URL for the real PNG.
        QCOMPARE(thumbs(watermark.markImages()).value(0), QString());
        watermark.setMarkImage({pic("one.png")});
        QCOMPARE(thumbs(watermark.markImages()).value(0),
                 QUrl::fromLocalFile(pic("one.png")).toString());
    }

    void alreadyOptimalAndGrowth() {
        // Both sources are saved at JPEG quality 10.
        test::saveImage(test::noiseImage(80, 80), pic("small.jpg"), "jpeg", 10);
        test::saveImage(test::noiseImage(80, 80), pic("small2.jpg"), "jpeg", 10);
        ImageCompressTool tool(context("toolImgCompress"));
        tool.addImages({pic("small.jpg")});
        // Re-encoding a quality-10 JPEG at quality 100 must give the "已是最优" status.
        tool.setQuality(100);
        QSignalSpy finished(&tool, &ImageCompressTool::finished);
        tool.start();
        QVERIFY(finished.wait(30000));
        QCOMPARE(status(tool.images(), 0), QStringLiteral("已是最优"));
        ImageCompressTool png(context("toolImgCompress"));
        png.addImages({pic("small2.jpg")});
        // Saving the same kind of noise picture as PNG must report growth with the "体积增大 +"
        // status.
        png.setFormat("png");
        QSignalSpy pngDone(&png, &ImageCompressTool::finished);
        png.start();
        QVERIFY(pngDone.wait(30000));
        QVERIFY(status(png.images(), 0).startsWith(QStringLiteral("体积增大 +")));
    }

    void stopEndsAfterTheCurrentImage() {
        ImageCompressTool tool(context("toolImgCompress"));
        tool.addImages(fiveFiles());
        connect(&tool, &ImageCompressTool::changed, this, [&] {
            // stop() is called while index 1 is in hand; that image still finishes, and the
            // remaining three stay idle.
            if (tool.busy() && tool.current() == 1)
                tool.stop();
        });
        QSignalSpy finished(&tool, &ImageCompressTool::finished);
        tool.start();
        QVERIFY(finished.wait(30000));
        const QVariantList rows = tool.images();
        QCOMPARE(state(rows, 0), QStringLiteral("done"));
        QCOMPARE(state(rows, 1), QStringLiteral("done"));
        for (int i : {2, 3, 4})
            QCOMPARE(state(rows, i), QStringLiteral("idle"));
    }

    void leavingTheTabStopsTheRun() {
        auto* tool = new ImageCompressTool(context("toolImgCompress"));
        tool->addImages(fiveFiles());
        tool->setOutputFolder(pic("left"));
        tool->start(); // the first image is in hand
        // Deleting the tool while a run is going ends the run after the image in hand.
        delete tool;   // the tab is gone
        images::imagePool().waitForDone();
        // After the pool is idle, a short wait lets queued events run before the folder is
        // counted.
        QTest::qWait(50);
        // Only the image in hand was finished.
        QCOMPARE(QDir(pic("left")).entryList(QDir::Files).size(), 1);
    }

    void openerHandsOverImages() {
        test::saveImage(test::noiseImage(10, 10), pic("dropped.png"), "png");
        ImageCompressTool tool(
            context("toolImgCompress", {{"paths", QStringList{pic("dropped.png")}}}));
        QCOMPARE(tool.count(), 1);
        QCOMPARE(tool.images()[0].toMap().value("name").toString(), QStringLiteral("dropped.png"));
    }

    void cropFollowsTheRotation() {
        // EXIF orientation 6 shows the 80 × 40 picture turned a quarter, so the tool reports it as
        // 40 × 80.
        QVERIFY(test::saveJpegWithOrientation(test::twoColourImage(80, 40, Qt::red, Qt::blue),
                                              pic("turned.jpg"), 6));
        ImageCropTool tool(context("toolImgCrop"));
        QVERIFY(!tool.hasImage());
        tool.setImage({pic("turned.jpg")});
        QVERIFY(tool.hasImage());
        QCOMPARE(tool.sourceText().left(11), QStringLiteral("40x80 px · "));
        QCOMPARE(QSize(tool.cropWidth(), tool.cropHeight()), QSize(40, 80));
        tool.setCropWidth(20);
        tool.setCropHeight(10);
        tool.setCropX(100); // clamped to 40 − 20
        QCOMPARE(tool.cropX(), 20);
        QCOMPARE(tool.previewText(), QStringLiteral("裁剪预览 (20, 0) → (40, 10) = 20x10"));
        // Turning 90° maps the crop (20, 0, 20, 10) in the 40 × 80 image to x = 80 − (0 + 10) = 70
        // and y = 20 in the 80 × 40 image, and swaps width and height to 10 × 20.
        tool.setRotation(90);
        QCOMPARE(QSize(tool.imageWidth(), tool.imageHeight()), QSize(80, 40));
        QCOMPARE(QRect(tool.cropX(), tool.cropY(), tool.cropWidth(), tool.cropHeight()),
                 QRect(70, 20, 10, 20));
        tool.beginDrag();
        // A move of −100 is clamped at the left edge, giving x = 0.
        tool.dragBy("move", -100, 0);
        QCOMPARE(tool.cropX(), 0);
        tool.setAspect("16:9");
        tool.setCropWidth(32);
        // With 16:9 locked, a width of 32 gives a height of 32 × 9 / 16 = 18.
        QCOMPARE(tool.cropHeight(), 18);
        QSignalSpy finished(&tool, &ImageCropTool::finished);
        tool.crop();
        QCOMPARE(tool.buttonText(), QStringLiteral("裁剪中..."));
        QVERIFY(finished.wait(30000));
        QVERIFY(tool.error().isEmpty());
        // The output is named cropped_ plus the source's base name, and saved as PNG.
        QCOMPARE(QFileInfo(tool.output()).fileName(), QStringLiteral("cropped_turned.png"));
        QCOMPARE(QImage(tool.output()).size(), QSize(32, 18));
        QCOMPARE(tool.resultSubtitle(), QStringLiteral("32 x 18 px"));
        tool.revealResult();
        QCOMPARE(_shell->calls.back().kind, std::string("reveal"));
    }

    void cropOfANonImage() {
        test::writeText(pic("fake.png"), "hello");
        ImageCropTool tool(context("toolImgCrop"));
        tool.setImage({pic("fake.png")});
        QVERIFY(!tool.hasImage());
        QCOMPARE(tool.error(), QStringLiteral("不是图片文件：fake.png"));
        // With no image loaded, crop does nothing and the tool never goes busy.
        tool.crop(); // nothing to crop, nothing breaks
        QVERIFY(!tool.busy());
    }

    void watermarkBatchAndPreview() {
        WatermarkTool tool(context("toolWatermark"));
        QCOMPARE(tool.text(), QStringLiteral("Kestrova"));
        QCOMPARE(tool.position(), QStringLiteral("bottom-right"));
        QCOMPARE(tool.fontSize(), 28);
        QCOMPARE(tool.opacity(), 40);
        QVERIFY(!tool.canStart());
        // A preview exists even before any image is added.
        QVERIFY(!tool.previewImage().isNull()); // the mark on a plain backdrop
        tool.addImages(fiveFiles());
        QCOMPARE(tool.buttonText(), QStringLiteral("已添加 5 张水印"));
        QTRY_COMPARE_WITH_TIMEOUT(tool.previewImage().size(), QSize(120, 90),
                                  10000); // one.png, never enlarged
        QVERIFY(tool.previewUrl().startsWith("file://"));
        // An empty text makes the watermark unable to start.
        tool.setText("");
        QVERIFY(!tool.canStart());
        tool.setText("© Kestrova");
        tool.setColor("black");
        tool.setOpacity(100);
        tool.setPosition("top-left");
        tool.setFontSize(100);
        // A font size of 100 is clamped to 72.
        QCOMPARE(tool.fontSize(), 72);
        QSignalSpy finished(&tool, &WatermarkTool::finished);
        tool.start();
        // Progress shows 1/5 right after start.
        QCOMPARE(tool.buttonText(), QStringLiteral("正在添加 1/5"));
        QVERIFY(finished.wait(30000));
        const QVariantList results = tool.results();
        QCOMPARE(results.size(), 5);
        for (int i : {0, 1, 4}) {
            const QVariantMap r = results[i].toMap();
            QVERIFY(r.value("ok").toBool());
            QCOMPARE(r.value("title").toString(), QStringLiteral("已添加水印"));
            QCOMPARE(r.value("statusText").toString(), QStringLiteral("已完成"));
        }
        // The non-image at index 2 fails with the reason in its status, and the batch still
        // returns five results.
        QCOMPARE(results[2].toMap().value("title").toString(), QStringLiteral("失败"));
        QCOMPARE(results[2].toMap().value("statusText").toString(),
                 QStringLiteral("水印失败: 不是图片文件：notes.png"));
        const QString out =
            QDir(images::workingFolder("kestrova_watermark")).filePath("wm_one.png");
        QVERIFY(QFileInfo::exists(out));
        const QImage marked(out);
        // Black text in the top-left corner, none at the bottom right.
        int dark = 0;
        // Counts pixels darker than gray 20 in the 80 × 40 area near the top-left corner, where
        // the black mark was placed.
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 100; ++x)
                dark += qGray(marked.pixel(x, y)) < 20;
        QVERIFY(dark > 0);
    }

    void imageMark() {
        QImage logo(20, 20, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        logo.save(pic("logo.png"));
        test::saveImage(test::noiseImage(100, 100), pic("base.png"), "png");
        WatermarkTool tool(context("toolWatermark"));
        tool.addImages({pic("base.png")});
        tool.setKind("image");
        // The image kind cannot start until a mark image is set.
        QVERIFY(!tool.canStart()); // no mark image yet
        tool.setMarkImage({pic("logo.png")});
        QVERIFY(tool.canStart());
        QCOMPARE(tool.style().imagePath, pic("logo.png"));
        tool.setKind("text");
        // Switching back to text clears the mark image path from the style.
        QVERIFY(tool.style().imagePath.isEmpty());
    }
};

QTEST_MAIN(TstImageTools)
#include "tst_image_tools.moc"
