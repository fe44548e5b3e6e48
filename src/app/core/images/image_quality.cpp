#include "image_quality.h"

#include <QImageWriter>
#include <QtGlobal>
#include <cmath>

namespace ks::images {

QualityMapping qualityMapping(int quality) {
    const int q = qBound(10, quality, 100);
    // ffmpeg's JPEG quality scale (-q:v): lower is better, 2 is about the best MJPEG gets.
    const int ff = qBound(1, int(std::lround(32.0 - q * 30.0 / 100.0)), 31);
    // PNG is lossless, so the slider only trades encoding time for size: the
    // high-quality band is meant to be quick, the others squeeze hardest.
    const int png = q > 79 ? 6 : 9;
    return {q, png, ff};
}

QString qualityBand(int quality) {
    if (quality > 79)
        return QStringLiteral("high");
    if (quality < 50)
        return QStringLiteral("small");
    return QStringLiteral("balanced");
}

bool isOutputFormat(const QString& format) {
    return format == QLatin1String("jpg") || format == QLatin1String("png") ||
           format == QLatin1String("webp");
}

bool canWriteWebp() {
    static const bool can = QImageWriter::supportedImageFormats().contains("webp");
    return can;
}

} // namespace ks::images
