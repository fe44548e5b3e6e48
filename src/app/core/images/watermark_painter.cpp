/*
 * Draws a text or logo watermark onto images and writes the watermarked copies as PNG files.
 * watermarkImage decodes the source and the optional logo, converts the source to a 32-bit format
 * that QPainter paints on, and hands it to paintWatermark. paintWatermark sizes the mark from the
 * font metrics or the scaled logo. A single mark is placed by watermarkOrigin; a tiled mark is
 * drawn at every point from tileOrigins, in a frame centred on the image and turned by kTileSlant
 * degrees. The result is written into the given folder under a name from freeOutputPath.
 */
#include "watermark_painter.h"

#include "image_names.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace ks::images {

namespace {

// Degrees of the tiled grid's turn; with QPainter's downward y axis, a negative angle turns it
// counter-clockwise on screen.
constexpr double kTileSlant = -30.0;

// The font is bold, and its pixel size is scaled for previews but held at 1 or more: fontSize 28
// at scale 0.25 gives 7 px.
QFont markFont(const WatermarkStyle& style, double scale) {
    QFont font(style.fontFamily.isEmpty() ? defaultWatermarkFamily() : style.fontFamily);
    font.setBold(true);
    font.setPixelSize(qMax(1, int(std::lround(style.fontSize * scale))));
    return font;
}

// imageScale is clamped to 1–100 and the width is at least 1 px: a 2000 px image at 20 gives 400
// px, with the height following the logo's aspect ratio.
QImage scaledLogo(const QImage& logo, const QSize& image, const WatermarkStyle& style) {
    const int width = qMax(1, image.width() * qBound(1, style.imageScale, 100) / 100);
    return logo.scaledToWidth(width, Qt::SmoothTransformation);
}

} // namespace

// The family is looked up once per process: the preferred family only when the font database lists
// it, otherwise the system's general font.
QString defaultWatermarkFamily() {
    static const QString family = [] {
        const QString preferred = QStringLiteral("Microsoft YaHei");
        if (QFontDatabase::families().contains(preferred))
            return preferred;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

// Both axes start centred, then a side named in position overrides that axis; names are matched as
// substrings, so "top-left" sets both axes and an unknown name stays centred.
QPoint watermarkOrigin(const QSize& image, const QSize& mark, const QString& position, int margin) {
    int x = (image.width() - mark.width()) / 2;
    int y = (image.height() - mark.height()) / 2;
    if (position.contains(QLatin1String("left")))
        x = margin;
    else if (position.contains(QLatin1String("right")))
        x = image.width() - mark.width() - margin;
    if (position.contains(QLatin1String("top")))
        y = margin;
    else if (position.contains(QLatin1String("bottom")))
        y = image.height() - mark.height() - margin;
    return {x, y};
}

QList<QPoint> tileOrigins(const QSize& image, const QSize& mark) {
    // Steps of the mark plus a gap as wide as the mark is high (at least 40 px); the grid covers
    // the diagonal so the slanted tiling reaches every corner.
    const int stepX = mark.width() + qMax(40, mark.height() * 3);
    // A 200×40 text mark gives stepX 200 + 120 = 320 and stepY 160 + 20 = 180.
    const int stepY = mark.height() * 4 + 20;
    // reach is half the image diagonal, so the grid covers a square around the centre that holds
    // the image at any turn: 1000×1000 gives ceil(707.1) = 708.
    const int reach = int(std::ceil(std::hypot(image.width(), image.height()) / 2.0));
    QList<QPoint> out;
    int row = 0;
    for (int y = -reach; y <= reach; y += stepY, ++row) {
        // Odd rows are shifted half a step, staggering the tiles like bricks; the row starts one
        // half step further left so its left end stays covered.
        const int shift = (row % 2) * stepX / 2;
        for (int x = -reach - shift; x <= reach; x += stepX)
            out.append(QPoint(x, y));
    }
    return out;
}

void paintWatermark(QImage& image, const WatermarkStyle& style, const QImage& logo, double scale) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Opacity is clamped to 5–100 % before use, so 0 still paints faintly at 5 %.
    const double alpha = qBound(5, style.opacity, 100) / 100.0;
    // The default 20 px margin shrinks with scale but never drops below 1 px.
    const int margin = qMax(1, int(std::lround(20 * scale)));
    const bool useLogo = !logo.isNull();
    QImage mark = useLogo ? scaledLogo(logo, image.size(), style) : QImage();
    const QFont font = markFont(style, scale);
    const QFontMetrics metrics(font);
    const QSize markSize =
        useLogo ? mark.size() : QSize(metrics.horizontalAdvance(style.text), metrics.height());
    // Text is centred in a box of markSize placed at origin; a logo is drawn with its top-left
    // corner at origin.
    auto drawAt = [&](const QPoint& origin) {
        if (useLogo) {
            p.drawImage(origin, mark);
        } else {
            p.drawText(QRect(origin, markSize), Qt::AlignCenter, style.text);
        }
    };
    // A logo takes its opacity from the painter, and text takes it from the pen colour's alpha
    // with painter opacity left at 1, so the two are never combined: 40 % gives alpha 102.
    p.setOpacity(useLogo ? alpha : 1.0);
    QColor color = style.color;
    color.setAlpha(int(std::lround(alpha * 255)));
    p.setPen(color);
    p.setFont(font);
    if (!style.tiled) {
        drawAt(watermarkOrigin(image.size(), markSize, style.position, margin));
        return;
    }
    // tileOrigins returns points relative to the image centre, so the painter is moved there and
    // turned before drawing.
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(kTileSlant);
    for (const QPoint& origin : tileOrigins(image.size(), markSize))
        drawAt(origin);
}

ImageResult watermarkImage(const QString& source, const QString& folder,
                           const WatermarkStyle& style) {
    ImageResult out;
    // A failure to decode the source or the logo returns at once with that failure, before any
    // folder or file is touched; the logo's detail is prefixed to tell the two apart.
    ReadImage read = readImage(source);
    if (read.failure != Failure::None) {
        out.failure = read.failure;
        out.detail = read.detail;
        return out;
    }
    QImage logo;
    if (!style.imagePath.isEmpty()) {
        ReadImage mark = readImage(style.imagePath);
        if (mark.failure != Failure::None) {
            out.failure = mark.failure;
            out.detail = QStringLiteral("watermark image: ") + mark.detail;
            return out;
        }
        logo = std::move(mark.image);
    }
    QImage image = std::move(read.image);
    // QPainter draws on 32-bit images; the conversion replaces (never adds to) the decoded copy.
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = std::move(image).convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Painted at scale 1, so sizes and margins are those of the full-size image.
    paintWatermark(image, style, logo);
    // A folder that cannot be created is reported as WriteFailed, naming the folder.
    if (!QDir().mkpath(folder)) {
        out.failure = Failure::WriteFailed;
        out.detail = QStringLiteral("cannot create %1").arg(folder);
        return out;
    }
    const QString output =
        freeOutputPath(folder, watermarkName(QFileInfo(source).fileName()), source);
    QString error;
    // Written as PNG at quality 100 and zlib level 6, whatever the source format was.
    if (!writeImage(image, output, QStringLiteral("png"), 100, 6, &error)) {
        out.failure = Failure::WriteFailed;
        out.detail = error;
        return out;
    }
    out.output = output;
    // The size reported is that of the painted image, which has the decoded source's dimensions.
    out.size = image.size();
    return out;
}

} // namespace ks::images
