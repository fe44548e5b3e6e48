/*
 * Crops a region given in the shown, turned image. It validates the rectangle against the turned
 * size and maps it to stored pixels, so only that part is decoded, without orientation. It then
 * applies the file's mirror, flip and quarter turn plus the user's rotation, and saves the result
 * as a PNG at a free path.
 */
#include "image_cropper.h"

#include "crop_geometry.h"
#include "image_names.h"

#include <QDir>
#include <QFileInfo>
#include <QTransform>

namespace ks::images {

ImageResult cropImage(const CropRequest& request) {
    ImageResult out;
    const ImageHeader header = inspectImage(request.source);
    if (header.failure != Failure::None) {
        out.failure = header.failure;
        out.detail = header.detail;
        return out;
    }
    const QRect bounds(QPoint(0, 0), rotatedSize(header.size, request.degrees));
    // An empty rectangle, or one reaching past the turned image, fails as BadRegion, e.g. "10,10
    // 500x500 is outside 400x300".
    if (request.rect.isEmpty() || !bounds.contains(request.rect)) {
        out.failure = Failure::BadRegion;
        out.detail = QStringLiteral("%1,%2 %3x%4 is outside %5x%6")
                         .arg(request.rect.x())
                         .arg(request.rect.y())
                         .arg(request.rect.width())
                         .arg(request.rect.height())
                         .arg(bounds.width())
                         .arg(bounds.height());
        return out;
    }
    const QRect clip =
        storedRect(request.rect, header.storedSize, header.orientation, request.degrees);
    // Orientation is off because the clip is in stored pixels; it is applied by hand below.
    ReadImage read = readImage(request.source, clip, {}, false);
    if (read.failure != Failure::None) {
        out.failure = read.failure;
        out.detail = read.detail;
        return out;
    }
    // The clipped part still in stored orientation: mirror and flip as the file says, then
    // turn by the file's quarter turn plus the user's.
    QImage image = std::move(read.image);
    const auto o = header.orientation;
    if (o.testFlag(QImageIOHandler::TransformationMirror) ||
        o.testFlag(QImageIOHandler::TransformationFlip))
        image = std::move(image).mirrored(o.testFlag(QImageIOHandler::TransformationMirror),
                                          o.testFlag(QImageIOHandler::TransformationFlip));
    // For example, a file stored with a quarter turn and shown turned by 270 more gives (3 + 1) %
    // 4 = 0, so no rotation is applied.
    const int turns =
        (request.degrees / 90 + (o.testFlag(QImageIOHandler::TransformationRotate90) ? 1 : 0)) % 4;
    if (turns != 0)
        image = image.transformed(QTransform().rotate(90.0 * turns));
    if (!QDir().mkpath(request.folder)) {
        out.failure = Failure::WriteFailed;
        out.detail = QStringLiteral("cannot create %1").arg(request.folder);
        return out;
    }
    const QString output = freeOutputPath(
        request.folder, croppedName(QFileInfo(request.source).fileName()), request.source);
    QString error;
    // For PNG only the zlib level 6 matters; the quality argument is not used for that format.
    if (!writeImage(image, output, QStringLiteral("png"), 100, 6, &error)) {
        out.failure = Failure::WriteFailed;
        out.detail = error;
        return out;
    }
    out.output = output;
    out.size = image.size();
    return out;
}

} // namespace ks::images
