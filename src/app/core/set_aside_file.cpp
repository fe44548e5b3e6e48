#include "app/core/set_aside_file.h"

#include <QFile>

namespace ks {

QString setAsideUnreadableFile(const QString& path, const QDateTime& now) {
    const QString base =
        path + QStringLiteral(".bad-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // Two failures within one second keep both files.
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return {};
    return target;
}

} // namespace ks
