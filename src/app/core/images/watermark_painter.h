#pragma once

#include "image_cropper.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace ks::images {

struct WatermarkStyle {
    QString text = QStringLiteral("Kestrova");
    // "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom",
    // "bottom-right"
    QString position = QStringLiteral("bottom-right");
    int fontSize = 28; // pixels on the full-size image
    int opacity = 40;  // 5–100 %
    QColor color = QColor(255, 255, 255);
    QString fontFamily;  // empty: the preferred family when installed, else the default
    bool tiled = false;  // repeated across the whole image, slanted
    QString imagePath;   // an image (a logo) instead of the text, when set
    int imageScale = 20; // the logo's width in % of the image's width
};

// The family used when the style names none: "Microsoft YaHei" when installed.
QString defaultWatermarkFamily();

// Where a mark of `mark` size goes in an image of `image` size: 20 pixels (`margin`) in from
// the named sides, centred on the others ("center" with a 1000-pixel image and a 200-pixel
// text → x = 400).
QPoint watermarkOrigin(const QSize& image, const QSize& mark, const QString& position,
                       int margin = 20);

// The grid of a tiled mark in the slanted frame: one origin per repetition covering an image
// of `image` size turned by up to 45° about its centre.
QList<QPoint> tileOrigins(const QSize& image, const QSize& mark);

// Draws the mark into `image`. `scale` shrinks sizes and margins for a smaller preview of the
// same result; `logo` is the decoded `imagePath` (ignored when null).
void paintWatermark(QImage& image, const WatermarkStyle& style, const QImage& logo,
                    double scale = 1.0);

// Watermarks one file into `folder` as "wm_<name>.png" (" (1)" … when taken). Blocking.
ImageResult watermarkImage(const QString& source, const QString& folder,
                           const WatermarkStyle& style);

} // namespace ks::images
