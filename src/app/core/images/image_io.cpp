/*
 * Reads image headers and pixels with Qt and writes results atomically. inspectImage classifies a
 * file without decoding, also rejecting JPEGs cut off before their end marker. readImage repeats
 * that check, then decodes with optional clipping, scaling and orientation. writeImage drops
 * source metadata but keeps pixels, colour space and resolution.
 */
#include "image_io.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace ks::images {

namespace {

// Not-found and device errors mean Missing, an unknown format means NotImage, and every other
// reader error means Damaged.
Failure failureOf(const QImageReader& reader) {
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError:
        return Failure::Missing;
    case QImageReader::UnsupportedFormatError:
        return Failure::NotImage;
    default:
        return Failure::Damaged;
    }
}

bool swapsSides(QImageIOHandler::Transformations t) {
    // The flag is part of every orientation that includes a quarter turn, so it decides whether
    // width and height trade places.
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

ImageHeader inspectImage(const QString& path) {
    ImageHeader h;
    if (!QFileInfo(path).isFile()) {
        h.failure = Failure::Missing;
        return h;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        // Before decoding, only a missing file stays Missing; any other refusal means the content
        // is not a recognised image.
        h.failure = failureOf(reader) == Failure::Missing ? Failure::Missing : Failure::NotImage;
        h.detail = reader.errorString();
        return h;
    }
    h.format = reader.format();
    h.storedSize = reader.size();
    h.orientation = reader.transformation();
    h.size = swapsSides(h.orientation) ? h.storedSize.transposed() : h.storedSize;
    // A palette may hold transparent entries, so it counts as having alpha.
    const QImage::Format f = reader.imageFormat();
    h.hasAlpha = f == QImage::Format_Indexed8 ||
                 (f != QImage::Format_Invalid &&
                  QImage::toPixelFormat(f).alphaUsage() == QPixelFormat::UsesAlpha);
    // A recognised file with no valid size is Damaged, as is a JPEG whose final scan lacks an end
    // marker.
    if (!h.storedSize.isValid()) {
        h.failure = Failure::Damaged;
        h.detail = reader.errorString();
    } else if (h.format == "jpeg" && !jpegLooksComplete(path)) {
        h.failure = Failure::Damaged;
        h.detail = QStringLiteral("the JPEG data ends before its end-of-image marker");
    }
    return h;
}

ReadImage readImage(const QString& path, const QRect& storedClip, const QSize& scaledTo,
                    bool applyOrientation) {
    // Qt refuses images above 256 MB by default; a 50-megapixel photo with 16-bit channels
    // needs 400 MB, and the tools hold at most two such copies.
    static const bool raised = [] {
        // The allocation limit is in megabytes and is only ever raised, to at least 1024; the
        // static initialiser runs once, thread-safely.
        QImageReader::setAllocationLimit(qMax(1024, QImageReader::allocationLimit()));
        return true;
    }();
    Q_UNUSED(raised);
    ReadImage out;
    // Each read re-runs the header check, so a truncated JPEG is refused before decoding.
    const ImageHeader h = inspectImage(path);
    if (h.failure != Failure::None) {
        out.failure = h.failure;
        out.detail = h.detail;
        return out;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(applyOrientation);
    if (storedClip.isValid())
        reader.setClipRect(storedClip);
    if (scaledTo.isValid()) {
        // The reader scales in stored orientation; the caller asks in shown orientation.
        reader.setScaledSize(swapsSides(h.orientation) ? scaledTo.transposed() : scaledTo);
    }
    out.format = reader.format();
    if (!reader.read(&out.image)) {
        // The header already proved the format, so any read error other than a missing file is
        // Damaged, and a partial image is dropped.
        out.failure = failureOf(reader) == Failure::Missing ? Failure::Missing : Failure::Damaged;
        out.detail = reader.errorString();
        out.image = QImage();
    }
    return out;
}

bool jpegLooksComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    uchar* data = file.map(0, size);
    if (!data)
        return false;
    // Entropy-coded data stuffs every 0xFF with 0x00, so the last start-of-scan marker is the
    // main image's last scan and a complete file has an end-of-image marker after it (an EXIF
    // thumbnail's own markers come earlier).
    qint64 lastScan = -1;
    // Scanning starts at size − 2 so data[i + 1] stays inside the mapping; when no start-of-scan
    // is found, the second loop never runs.
    for (qint64 i = size - 2; i >= 0; --i)
        if (data[i] == 0xFF && data[i + 1] == 0xDA) {
            lastScan = i;
            break;
        }
    bool complete = false;
    for (qint64 i = qMax<qint64>(lastScan, 0); lastScan >= 0 && i + 1 < size; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9) {
            complete = true;
            break;
        }
    file.unmap(data);
    return complete;
}

int pngWriterQuality(int level) {
    // Qt maps quality 0–100 onto zlib 9–0 as (100 − quality) × 9 / 91.
    const int l = qBound(0, level, 9);
    // For level 6: (6 × 91 + 8) / 9 = 61, giving quality 39, and Qt computes (100 − 39) × 9 / 91 =
    // 6; levels outside 0–9 are clamped first.
    return 100 - (l * 91 + 8) / 9;
}

bool writeImage(const QImage& image, const QString& path, const QString& format, int quality,
                int pngLevel, QString* error) {
    // A view of the same pixels without the source's text chunks and comments (no copy).
    QImage bare(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                image.format());
    // The view starts with default metadata, so colour space and resolution are copied back, and
    // indexed or mono formats need their colour table.
    bare.setColorSpace(image.colorSpace());
    bare.setDotsPerMeterX(image.dotsPerMeterX());
    bare.setDotsPerMeterY(image.dotsPerMeterY());
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB)
        bare.setColorTable(image.colorTable());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray qtFormat =
        format == QLatin1String("jpg") ? QByteArray("jpeg") : format.toLatin1();
    QImageWriter writer(&file, qtFormat);
    if (format == QLatin1String("png"))
        writer.setQuality(pngWriterQuality(pngLevel));
    else
        writer.setQuality(qBound(0, quality, 100));
    if (format == QLatin1String("jpg"))
        writer.setOptimizedWrite(true);
    if (!writer.write(bare)) {
        if (error)
            *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    // Commit renames the finished file into place; a failed write cancels and leaves any existing
    // file at path untouched.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QImage flattenOnWhite(QImage image) {
    if (!image.hasAlphaChannel())
        return image;
    // The blend assumes straight, non-premultiplied alpha, so any other format is converted once
    // to ARGB32.
    if (image.format() != QImage::Format_ARGB32)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            auto over = [a](int c) {
                // This is a rounded blend over white: alpha 0 gives 255, alpha 255 keeps c, and c
                // = 0 at alpha 128 gives (255 × 127 + 127) / 255 = 127.
                return (c * a + 255 * (255 - a) + 127) / 255;
            };
            line[x] = qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
        }
    }
    // Every pixel now has alpha 255, so the same bytes are relabelled as RGB32 without copying.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace ks::images
