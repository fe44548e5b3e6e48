/*
 * Builds result file names from a source name and finds an output path that neither exists nor
 * names the avoided file, numbering copies until one is free.
 */
#include "image_names.h"

#include <QDir>
#include <QFileInfo>

namespace ks::images {

QString withoutImageExtension(const QString& fileName) {
    // Only the listed extensions are removed, so "IMG.HEIC" stays whole and becomes
    // "IMG.HEIC_compressed.jpg".
    for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp", ".webp"})
        if (fileName.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return fileName.left(fileName.size() - int(qstrlen(ext)));
    return fileName;
}

QString withoutLastExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is not an extension, so ".hidden" stays whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString compressedName(const QString& fileName, const QString& format) {
    return withoutImageExtension(fileName) + QStringLiteral("_compressed.") + format;
}

QString croppedName(const QString& fileName) {
    return QStringLiteral("cropped_") + withoutLastExtension(fileName) + QStringLiteral(".png");
}

QString watermarkName(const QString& fileName) {
    return QStringLiteral("wm_") + withoutLastExtension(fileName) + QStringLiteral(".png");
}

QString freeOutputPath(const QString& folder, const QString& name, const QString& avoid) {
    const QDir dir(folder);
    const QString avoided = avoid.isEmpty() ? QString() : QFileInfo(avoid).absoluteFilePath();
    auto taken = [&](const QString& path) {
        return QFileInfo::exists(path) || QFileInfo(path).absoluteFilePath() == avoided;
    };
    QString path = dir.filePath(name);
    if (!taken(path))
        return path;
    const QString stem = withoutLastExtension(name);
    // A name with no dot gives an empty extension, so the number goes at its end.
    const QString ext = name.mid(stem.size()); // ".png", or empty
    // The count has no limit: with "a.png" and "a (1).png" taken, the result is "a (2).png".
    for (int n = 1;; ++n) {
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext));
        if (!taken(path))
            return path;
    }
}

} // namespace ks::images
