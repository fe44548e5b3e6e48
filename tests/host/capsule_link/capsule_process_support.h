#pragma once

#include "host/debug_log.h"

#include <QByteArray>
#include <QFile>

namespace ks::test {

// What the host's debug log holds so far: the capsule process writes its placements there.
inline QByteArray debugLogText() {
    QFile f(QString::fromStdString(DebugLog::filePath()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ks::test
