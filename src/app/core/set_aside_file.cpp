/*
 * Two helpers for per-user files: one renames an unreadable file to a time-stamped sibling so its
 * content survives, the other reads a file meant to hold one JSON array and reports in problem why
 * it could not.
 */
#include "app/core/set_aside_file.h"

#include <QFile>
#include <QJsonDocument>

namespace ks {

QString setAsideUnreadableFile(const QString& path, const QDateTime& now) {
    const QString base =
        path + QStringLiteral(".bad-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // Two failures within one second keep both files.
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A failed rename returns an empty string, which callers take as "do not overwrite the
    // original".
    if (!QFile::rename(path, target))
        return {};
    return target;
}

QJsonArray readJsonListFile(const QString& path, const QString& items, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        problem = error.errorString();
        return {};
    }
    // A top-level object, for example, gives "not a list of " followed by items.
    if (!doc.isArray()) {
        problem = QStringLiteral("not a list of ") + items;
        return {};
    }
    return doc.array();
}

} // namespace ks
