#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace ks::test {

// Small images made on the spot for the image tests.

// Left half `left`, right half `right`.
QImage twoColourImage(int width, int height, const QColor& left, const QColor& right);
// Random-looking pixels, which compress badly (so sizes differ clearly between settings).
QImage noiseImage(int width, int height, quint32 seed = 7);
// Writes `image` as `format` ("jpeg", "png", "webp") at `quality`; false when it cannot.
bool saveImage(const QImage& image, const QString& path, const char* format, int quality = 90);
// A JPEG whose EXIF block says orientation `orientation` (6: shown turned 90° clockwise).
bool saveJpegWithOrientation(const QImage& image, const QString& path, int orientation);
// Cuts the file down to `fraction` of its size.
bool truncateFile(const QString& path, double fraction);
bool writeText(const QString& path, const QByteArray& text);

} // namespace ks::test
