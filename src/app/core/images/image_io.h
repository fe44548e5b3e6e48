#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>
#include <QString>

namespace ks::images {

// Why an image could not be processed; the screens turn this into one line per file.
enum class Failure {
    None,
    Missing,     // the file is gone or cannot be opened
    NotImage,    // no image format recognises the content (a text file named .png)
    Damaged,     // recognised but broken or incomplete (a truncated JPEG)
    WriteFailed, // the result could not be written
    BadRegion,   // the asked-for part lies outside the image
};

// What the file's header says, without decoding the pixels.
struct ImageHeader {
    Failure failure = Failure::None;
    QString detail;    // the reader's own words, for the log
    QByteArray format; // "jpeg", "png", "webp", "bmp" …
    QSize storedSize;  // as stored, before the orientation is applied
    QSize size;        // as shown: the stored size with the orientation applied
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    bool hasAlpha = false;
};

ImageHeader inspectImage(const QString& path);

struct ReadImage {
    QImage image;
    Failure failure = Failure::None;
    QString detail;
    QByteArray format;
};

// Decodes `path`, with its orientation applied unless `applyOrientation` is false.
// `storedClip` (in stored, unturned pixels) limits decoding to that part where the format
// allows it, so cropping a huge photo never holds all of it; `scaledTo` (shown orientation)
// decodes at a smaller size for previews.
ReadImage readImage(const QString& path, const QRect& storedClip = {}, const QSize& scaledTo = {},
                    bool applyOrientation = true);

// Whether a JPEG file ends its last scan with an end-of-image marker. A cut-off file still
// decodes (the missing part grey) and would be passed off as a result; it is reported instead.
bool jpegLooksComplete(const QString& path);

// Writes atomically (the file appears only when complete). `format`: "jpg", "png", "webp".
// `quality` is the slider value; PNG gets the zlib level `pngLevel`. Text chunks and
// comments of the source are not written; the colour profile is.
bool writeImage(const QImage& image, const QString& path, const QString& format, int quality,
                int pngLevel, QString* error);

// JPEG has no transparency: blends every pixel over white in place and returns an opaque image
// (one converted copy at most when the source is not 32-bit ARGB).
QImage flattenOnWhite(QImage image);

// The writer quality that makes Qt's PNG encoder use zlib level `level` (0–9).
int pngWriterQuality(int level);

} // namespace ks::images
