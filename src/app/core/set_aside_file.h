#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QString>

namespace ks {

// A per-user file that could not be read is moved out of the way before a fresh one takes its
// place, so that what it held is never overwritten: it becomes "<name>.bad-<yyyyMMdd-HHmmss>"
// beside the original. Returns the new path, or empty when it could not be moved (then the
// caller must not write over the original).
QString setAsideUnreadableFile(const QString& path,
                               const QDateTime& now = QDateTime::currentDateTime());

// Reads a per-user file that holds one JSON list. On failure `problem` says why (the file
// cannot be opened, is no JSON, or holds something else than a list of `items`) and the
// result is empty.
QJsonArray readJsonListFile(const QString& path, const QString& items, QString& problem);

} // namespace ks
