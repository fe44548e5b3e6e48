/*
 * Checks crop and watermark maths against worked numbers, then runs the file functions on images
 * made in a temporary folder. The pure functions rotateRect, rotatedSize, storedRect and
 * watermarkOrigin are fed table rows. CropFrame is driven through reset, presets, field setters,
 * rotation and handle drags, and rect() is read after each step. cropImage, paintWatermark and
 * watermarkImage are judged by sampled pixel colours. The _dir folder lives as long as the test
 * object, so a second output in the same slot meets the first one's file and gets a numbered name.
 */
#include "app/core/images/crop_geometry.h"
#include "app/core/images/image_cropper.h"
#include "app/core/images/watermark_painter.h"
#include "image_fixtures.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using namespace ks::images;
using Handle = CropFrame::Handle;

namespace {

// Compares only red, green and blue, each within `tolerance`, so JPEG loss passes: (230, 20, 10)
// is near pure red at the default 40. Alpha is ignored.
bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of `rect` differ from white.
int marked(const QImage& image, const QRect& rect) {
    // QRect's right() and bottom() are inclusive (left + width − 1), so the loops visit exactly
    // width × height pixels: 200 × 100 for QRect(0, 0, 200, 100).
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ++n;
    return n;
}

} // namespace

// The crop rectangle maths (turns, presets, handles), cropping real files, and where the
// watermark lands.
class TstCropWatermark : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

private slots:
    void rotateRectKeepsPixels_data() {
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QRect>("expected");
        // A 100 × 50 image, rectangle 10,5 30×20.
        QTest::newRow("0") << 0 << QRect(10, 5, 30, 20);
        // This row fits a clockwise quarter turn into a 50 × 100 image: x = 50 − 5 − 20 = 25, y =
        // 10, and width and height swap.
        QTest::newRow("90") << 90 << QRect(25, 10, 20, 30);
        // Half turn: x = 100 − 10 − 30 = 60, y = 50 − 5 − 20 = 25, and the size is kept.
        QTest::newRow("180") << 180 << QRect(60, 25, 30, 20);
        // Three quarters: x = 5, y = 100 − 10 − 30 = 60.
        QTest::newRow("270") << 270 << QRect(5, 60, 20, 30);
    }
    void rotateRectKeepsPixels() {
        QFETCH(int, degrees);
        // Every row turns the same 30 × 20 rectangle. The checks below turn the result back by
        // (360 − degrees) % 360, which keeps 0 at 0 rather than 360.
        const QRect r = rotateRect(QRect(10, 5, 30, 20), QSize(100, 50), degrees);
        QTEST(r, "expected");
        // degrees % 180 is non-zero for 90 and 270, the turns that swap width and height.
        QCOMPARE(rotatedSize(QSize(100, 50), degrees),
                 degrees % 180 ? QSize(50, 100) : QSize(100, 50));
        // Turning back lands on the start.
        QCOMPARE(rotateRect(r, rotatedSize(QSize(100, 50), degrees), (360 - degrees) % 360),
                 QRect(10, 5, 30, 20));
    }

    void storedRectUndoesOrientationAndTurn_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QRect>("stored");
        // Stored 100 × 50. EXIF 6 shows it 50 × 100 (turned clockwise): the shown top-left
        // 10 × 20 corner is the stored bottom-left.
        QTest::newRow("none") << 0 << 0 << QRect(1, 2, 3, 4) << QRect(1, 2, 3, 4);
        // Orientation travels as an int of Qt's transformation flags; Rotate90 is the clockwise
        // turn the comment above calls EXIF 6. Shown 0,0 10×20 goes back by a counter-clockwise
        // turn: x = 0, y = 50 − 0 − 10 = 40, size 20 × 10.
        QTest::newRow("exif 6") << int(QImageIOHandler::TransformationRotate90) << 0
                                << QRect(0, 0, 10, 20) << QRect(0, 40, 20, 10);
        // A user turn of 90 with no orientation flag lands on the same stored rectangle as EXIF 6.
        QTest::newRow("turn 90") << 0 << 90 << QRect(0, 0, 10, 20) << QRect(0, 40, 20, 10);
        // Rotate90 plus a 270 turn add up to a whole turn, so stored equals shown.
        QTest::newRow("exif 6 + turn 270") << int(QImageIOHandler::TransformationRotate90) << 270
                                           << QRect(5, 6, 7, 8) << QRect(5, 6, 7, 8);
        // A mirror flips x only: 100 − 0 − 10 = 90.
        QTest::newRow("mirror") << int(QImageIOHandler::TransformationMirror) << 0
                                << QRect(0, 0, 10, 10) << QRect(90, 0, 10, 10);
        // Both axes flip: 100 − 10 = 90 and 50 − 10 = 40.
        QTest::newRow("turn 180") << 0 << 180 << QRect(0, 0, 10, 10) << QRect(90, 40, 10, 10);
    }
    void storedRectUndoesOrientationAndTurn() {
        QFETCH(int, orientation);
        QFETCH(int, degrees);
        QFETCH(QRect, shown);
        // The int column is cast back to Transformations flags before the call.
        QTEST(storedRect(shown, QSize(100, 50), QImageIOHandler::Transformations(orientation),
                         degrees),
              "stored");
    }

    // The steps build on each other: every check depends on the crop left by the setters before
    // it.
    void fieldsClampAndPresets() {
        CropFrame f;
        f.reset(QSize(1920, 1200));
        // The widest 16:9 crop in 1920 × 1200 is 1920 × 1080 (1920 × 9 / 16), placed at the
        // top-left.
        f.setAspect("16:9");
        QCOMPARE(f.rect(), QRect(0, 0, 1920, 1080));
        f.setTop(300); // only 120 rows below the top of a 1080-row crop fit: y stops at 120
        QCOMPARE(f.rect().y(), 120);
        // Width is capped at the image's 1920, and under 16:9 the height follows back to 1080.
        f.setWidth(5000);
        QCOMPARE(f.rect().width(), 1920);
        QCOMPARE(f.rect().height(), 1080);
        f.setAspect("4:3");
        QCOMPARE(f.rect().height(), 1080); // 1440 does not fit under y = 120
        f.setAspect("1:1");
        // 1080 × 1080 is the largest square that fits below y = 120 in 1200 rows (1200 − 120 =
        // 1080).
        QCOMPARE(f.rect().size(), QSize(1080, 1080));
        f.setAspect("free");
        f.setHeight(0);
        // A height of 0 is raised to the 1-pixel minimum.
        QCOMPARE(f.rect().height(), 1);
        f.setLeft(-5);
        QCOMPARE(f.rect().x(), 0);
        f.setLeft(99999);
        // Width is still 1080 from the 1:1 step, so the furthest left edge is 1920 − 1080 = 840.
        QCOMPARE(f.rect().x(), 1920 - 1080);
    }

    void rotationTurnsTheCrop() {
        CropFrame f;
        f.reset(QSize(100, 50));
        // Left and top are clamped against the current size, as setLeft(99999) above shows, so the
        // size is settled before the position.
        f.setWidth(30);
        f.setHeight(20);
        f.setLeft(10);
        f.setTop(5);
        f.setRotation(90);
        QCOMPARE(f.imageSize(), QSize(50, 100));
        // The same numbers as the 90 row of rotateRectKeepsPixels, with imageSize() swapped to 50
        // × 100.
        QCOMPARE(f.rect(), QRect(25, 10, 20, 30));
        f.setRotation(270); // straight from 90 to 270: a half turn
        // Equals the start rectangle turned 270 in one go, the 270 row of the rotateRect table.
        QCOMPARE(f.rect(), QRect(5, 60, 20, 30));
        f.setRotation(0);
        // Back at 0 the rectangle matches the start exactly, with no drift from the two turns.
        QCOMPARE(f.rect(), QRect(10, 5, 30, 20));
    }

    void handlesDrag_data() {
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        const QRect start(100, 100, 200, 100); // in a 400 × 300 image
        Q_UNUSED(start);
        // Move keeps the size and clamps the position: x = 400 − 200 = 200, y = 0.
        QTest::newRow("move clamps")
            << "free" << int(Handle::Move) << QPoint(500, -500) << QRect(200, 0, 200, 100);
        QTest::newRow("bottom-right free")
            << "free" << int(Handle::BottomRight) << QPoint(50, 20) << QRect(100, 100, 250, 120);
        // The top-left corner stops one pixel short of the fixed bottom-right corner at 300, 200,
        // which leaves a 1 × 1 crop at 299, 199.
        QTest::newRow("top-left past the other corner")
            << "free" << int(Handle::TopLeft) << QPoint(400, 400) << QRect(299, 199, 1, 1);
        // Under 1:1 the width shrinks to 200 − 100 = 100 and the height follows to 100, with the
        // top edge fixed.
        QTest::newRow("right 1:1")
            << "1:1" << int(Handle::Right) << QPoint(-100, 0) << QRect(100, 100, 100, 100);
        // Height 100 + 26 = 126 gives width 126 × 16 / 9 = 224.
        QTest::newRow("bottom 16:9")
            << "16:9" << int(Handle::Bottom) << QPoint(0, 26) << QRect(100, 100, 224, 126);
        // Width 300 would need height 225, reaching 325 past the 300-row image. Height stops at
        // 300 − 100 = 200 and width becomes 200 × 4 / 3 = 266.7, rounded to 267.
        QTest::newRow("right 4:3 limited by height")
            << "4:3" << int(Handle::Right) << QPoint(100, 0) << QRect(100, 100, 267, 200);
    }
    void handlesDrag() {
        QFETCH(QString, aspect);
        QFETCH(int, handle);
        QFETCH(QPoint, delta);
        CropFrame f;
        f.reset(QSize(400, 300));
        f.setAspect(aspect);
        // drag receives the starting rectangle and the whole offset as arguments; the result is
        // read back through rect().
        f.drag(QRect(100, 100, 200, 100), Handle(handle), delta.x(), delta.y());
        QTEST(f.rect(), "expected");
        // Every row, whatever the handle, must end inside the image.
        QVERIFY(QRect(0, 0, 400, 300).contains(f.rect()));
    }

    void cropsTheTurnedImage() {
        // Stored: red left, blue right; EXIF 6 shows red on top; a further 90° puts red on the
        // right of an 80 × 40 picture.
        const QString src = _dir.filePath("turned.jpg");
        QVERIFY(
            test::saveJpegWithOrientation(test::twoColourImage(80, 40, Qt::red, Qt::blue), src, 6));
        // The rectangle is in the coordinates of the picture after EXIF and the extra 90° turn, an
        // 80 × 40 picture with red on the right. x from 50 to 69 lies in that red half.
        CropRequest r{src, _dir.filePath("crop"), QRect(50, 4, 20, 30), 90};
        ImageResult out = cropImage(r);
        QCOMPARE(out.failure, Failure::None);
        // The JPEG source comes out as PNG, with a cropped_ prefix, in the given folder.
        QCOMPARE(QFileInfo(out.output).fileName(), QStringLiteral("cropped_turned.png"));
        QImage image(out.output);
        // The output is exactly the requested 20 × 30, and pixel (10, 15) is its middle.
        QCOMPARE(image.size(), QSize(20, 30));
        QVERIFY(near(image.pixelColor(10, 15), Qt::red));
        r.rect = QRect(0, 4, 18, 30); // the left side: blue
        out = cropImage(r);
        // The first output still exists in the same folder, so the second gets " (1)" before the
        // extension.
        QCOMPARE(QFileInfo(out.output).fileName(), QStringLiteral("cropped_turned (1).png"));
        QVERIFY(near(QImage(out.output).pixelColor(9, 15), Qt::blue));
        r.rect = QRect(70, 0, 20, 20); // reaches past the 80-pixel width
        // 70 + 20 = 90 exceeds the width of 80.
        QCOMPARE(cropImage(r).failure, Failure::BadRegion);
    }

    void watermarkGrid_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QPoint>("origin");
        // A 1000 × 500 image, a 200 × 40 mark, 20 pixels in from the named sides.
        QTest::newRow("top-left") << "top-left" << QPoint(20, 20);
        // Centred columns ignore the margin: (1000 − 200) / 2 = 400. The right column is 1000 −
        // 200 − 20 = 780.
        QTest::newRow("top") << "top" << QPoint(400, 20);
        QTest::newRow("top-right") << "top-right" << QPoint(780, 20);
        // The middle row is (500 − 40) / 2 = 230, and the bottom row is 500 − 40 − 20 = 440.
        QTest::newRow("left") << "left" << QPoint(20, 230);
        QTest::newRow("center") << "center" << QPoint(400, 230);
        QTest::newRow("right") << "right" << QPoint(780, 230);
        QTest::newRow("bottom-left") << "bottom-left" << QPoint(20, 440);
        QTest::newRow("bottom") << "bottom" << QPoint(400, 440);
        QTest::newRow("bottom-right") << "bottom-right" << QPoint(780, 440);
    }
    void watermarkGrid() {
        QFETCH(QString, position);
        QTEST(watermarkOrigin(QSize(1000, 500), QSize(200, 40), position), "origin");
    }

    void watermarkDrawsWhereAsked() {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        WatermarkStyle style;
        style.text = "MARK";
        style.color = Qt::black;
        // Full opacity in black on white makes every touched pixel count in marked().
        style.opacity = 100;
        style.position = "top-left";
        paintWatermark(image, style, {});
        QVERIFY(marked(image, QRect(0, 0, 200, 100)) > 20);
        // A top-left mark leaves the bottom-right quarter untouched.
        QVERIFY(marked(image, QRect(200, 100, 200, 100)) == 0);

        // The image is cleared so the tiled pass is judged on its own pixels.
        image.fill(Qt::white);
        style.tiled = true;
        paintWatermark(image, style, {});
        for (const QRect quarter : {QRect(0, 0, 200, 100), QRect(200, 100, 200, 100)})
            QVERIFY(marked(image, quarter) > 20); // tiles reach every part
    }

    void imageWatermarkAndFile() {
        const QString src = _dir.filePath("photo.png");
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(src));
        const QString logo = _dir.filePath("logo.png");
        QImage red(10, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(logo));
        WatermarkStyle style;
        style.imagePath = logo;
        // 20 percent of the 300-pixel width gives 60, so the 10 × 10 logo is drawn 60 × 60.
        style.imageScale = 20; // 60 pixels wide
        style.opacity = 100;
        style.position = "bottom-right";
        const ImageResult out = watermarkImage(src, _dir.filePath("wm"), style);
        QCOMPARE(out.failure, Failure::None);
        // The PNG source keeps its format and gets a wm_ prefix.
        QCOMPARE(QFileInfo(out.output).fileName(), QStringLiteral("wm_photo.png"));
        const QImage result(out.output);
        // Bottom-right with a 20-pixel margin puts the logo at x 220 to 279 and y 120 to 179, so
        // 250, 150 is its middle.
        QVERIFY(near(result.pixelColor(300 - 20 - 30, 200 - 20 - 30), Qt::red, 10));
        // PNG is lossless, so a pixel far from the logo can be compared for exact white.
        QCOMPARE(result.pixelColor(30, 30), QColor(Qt::white));
        // A broken watermark image fails the file with its own line, nothing written.
        test::writeText(_dir.filePath("bad.png"), "text");
        style.imagePath = _dir.filePath("bad.png");
        QCOMPARE(watermarkImage(src, _dir.filePath("wm"), style).failure, Failure::NotImage);
    }
};

QTEST_MAIN(TstCropWatermark)
#include "tst_crop_watermark.moc"
