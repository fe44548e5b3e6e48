#pragma once

#include <QString>

namespace ks::images {

// How the one quality slider (10–100) reaches each encoder.
struct QualityMapping {
    int jpegQuality;   // QImageWriter quality for JPEG and WebP: the slider value
    int pngLevel;      // zlib level 0–9 for PNG (lossless: only time against size)
    int ffmpegQuality; // ffmpeg "-q:v" for MJPEG: round(32 − q × 30 / 100), 1–31
};

QualityMapping qualityMapping(int quality);

// The band the quality hint names: "high" above 79, "small" below 50, else "balanced".
QString qualityBand(int quality);

// The output formats the compressor writes: "jpg", "png", "webp".
bool isOutputFormat(const QString& format);
// Whether this machine's Qt can write WebP (qt6-image-formats-plugins).
bool canWriteWebp();

} // namespace ks::images
