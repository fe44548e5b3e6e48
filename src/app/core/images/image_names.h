#pragma once

#include <QString>

namespace ks::images {

// The file name without a trailing image extension (".jpg", ".jpeg", ".png", ".bmp" or
// ".webp", any case); other names are kept whole.
QString withoutImageExtension(const QString& fileName);
// The file name without its last extension ("a.b.png" → "a.b").
QString withoutLastExtension(const QString& fileName);

// "<name>_compressed.<format>".
QString compressedName(const QString& fileName, const QString& format);
// "cropped_<name>.png".
QString croppedName(const QString& fileName);
// "wm_<name>.png".
QString watermarkName(const QString& fileName);

// `folder`/`name`, or, when that already exists (or is `avoid`), the first free
// "<stem> (1).<ext>", "<stem> (2).<ext>" … so a result never replaces a file.
QString freeOutputPath(const QString& folder, const QString& name, const QString& avoid = {});

} // namespace ks::images
