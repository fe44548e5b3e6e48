#pragma once

#include <QByteArray>
#include <QString>

namespace ks::ai {

// An image as the vision tool sends it: read with its orientation applied, scaled down so its
// longer side is at most kMaxSide pixels, and written as PNG (the media type the request
// names). Empty with `error` set when the file is no readable image.
struct EncodedImage {
    QByteArray png;
    int width = 0;
    int height = 0;
    QString error;
};

constexpr int kMaxImageSide = 1568;

EncodedImage encodeImageForModel(const QString& path, int maxSide = kMaxImageSide);
// "data:image/png;base64,‹…›"
QString pngDataUrl(const QByteArray& png);

} // namespace ks::ai
