/*
 * Test image helpers: build a two-colour or a seeded-noise image, save images through
 * QImageWriter, write a JPEG carrying a given Exif orientation, and cut off or write raw files to
 * make damaged inputs.
 */
#include "image_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

namespace ks::test {

// Columns x < width / 2 take the left colour, so for a width of 5, columns 0 and 1 are left and 2
// to 4 are right.
QImage twoColourImage(int width, int height, const QColor& left, const QColor& right) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x < width / 2 ? left : right);
    return image;
}

QImage noiseImage(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

bool saveImage(const QImage& image, const QString& path, const char* format, int quality) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

bool saveJpegWithOrientation(const QImage& image, const QString& path, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded to memory first so that the Exif segment can be spliced in before the
    // file is written.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return false;
    // APP1 "Exif": a big-endian TIFF header and one IFD holding only Orientation (0x0112).
    const QByteArray tiff = QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8) +
                            QByteArray("\x00\x01", 2) +
                            QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8) +
                            QByteArray(1, '\0') + QByteArray(1, char(orientation)) +
                            QByteArray("\x00\x00", 2) + QByteArray("\x00\x00\x00\x00", 4);
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // The JPEG segment length counts the payload plus its own two length bytes, but not the
    // marker. A 32-byte payload gives 34, written high byte first.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    jpeg.insert(2, app1); // right after the start-of-image marker
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

bool truncateFile(const QString& path, double fraction) {
    QFile file(path);
    // The file keeps the given fraction of its size, so 0.5 of a 1000-byte file leaves 500 bytes.
    return file.resize(qint64(file.size() * fraction));
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace ks::test
