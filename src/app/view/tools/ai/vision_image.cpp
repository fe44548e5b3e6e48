/*
 * Reads an image file with its orientation applied, shrinks it so its longer side fits maxSide,
 * and encodes it as PNG. Any failure leaves the data empty and the reason in error.
 */
#include "vision_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace ks::ai {

EncodedImage encodeImageForModel(const QString& path, int maxSide) {
    EncodedImage out;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Decode big images at the target size directly where the format allows it.
    if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        out.error = reader.errorString();
        return out;
    }
    // The check is repeated after reading because the size may not have been known before
    // decoding. Example: 3136x2000 becomes 1568x1000.
    if (std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&out.png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        out.png.clear();
        out.error = QStringLiteral("PNG 编码失败");
        return out;
    }
    out.width = image.width();
    out.height = image.height();
    return out;
}

QString pngDataUrl(const QByteArray& png) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace ks::ai
