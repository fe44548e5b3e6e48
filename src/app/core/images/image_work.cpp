/*
 * Holds the image tools' shared worker pool and builds the paths of their working folders under
 * the temporary folder.
 */
#include "image_work.h"

#include "app/core/paths.h"

#include <QDir>
#include <QThreadPool>

namespace ks::images {

QThreadPool& imagePool() {
    // Created once on first use and never deleted, so it outlives every caller; with one thread,
    // jobs run one after another.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("images"));
        return p;
    }();
    return *pool;
}

QString workingFolder(const QString& name) {
    return QDir(Paths::temp()).filePath(name);
}

} // namespace ks::images
