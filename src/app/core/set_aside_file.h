#pragma once

#include <QDateTime>
#include <QString>

namespace ks {

// A per-user file that could not be read is moved out of the way before a fresh one takes its
// place, so that what it held is never overwritten: it becomes "<name>.bad-<yyyyMMdd-HHmmss>"
// beside the original. Returns the new path, or empty when it could not be moved (then the
// caller must not write over the original).
QString setAsideUnreadableFile(const QString& path,
                               const QDateTime& now = QDateTime::currentDateTime());

} // namespace ks
