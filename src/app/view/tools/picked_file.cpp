/*
 * Builds the picked-file records the tools show, with name and size read from disk and sizes as KB
 * or MB text, plus the image dialogs' name filter.
 */
#include "picked_file.h"

#include "app/l10n/strings.h"

#include <QFileInfo>

namespace ks {

QString PickedFile::sizeText(qint64 bytes) {
    // For example, 1,572,864 bytes is 1536 KB, which is not below 1024, so it shows as "1.5 MB".
    const double kb = double(bytes) / 1024.0;
    if (kb < 1024.0)
        return QString::number(qRound64(kb)) + QStringLiteral(" KB");
    return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

PickedFile PickedFile::of(const QString& path) {
    const QFileInfo info(path);
    return {path, info.fileName(), info.isFile() ? info.size() : 0};
}

QVariantMap PickedFile::toMap() const {
    return {{"path", path}, {"name", name}, {"size", size}, {"sizeText", sizeText(size)}};
}

QString imageNameFilter() {
    return S::chinese().imagePickTitle() + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.webp)");
}

} // namespace ks
