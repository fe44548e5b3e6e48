#include "host/backend/backend_locator.h"

#include "platform/python_layout.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace ks {

namespace {

// The text before the last separator; both kinds count, as in paths handed over from Windows.
QString parentOf(const QString& dir, bool* hadSeparator) {
    const qsizetype cut = std::max(dir.lastIndexOf(u'/'), dir.lastIndexOf(u'\\'));
    *hadSeparator = cut >= 0;
    return cut >= 0 ? dir.left(cut) : dir;
}

} // namespace

QString BackendLocator::findCoreFolder(const QString& exeDir) {
    if (exeDir.isEmpty())
        return {};
    QString dir = exeDir;
    // A trailing separator would make the first parent the folder itself.
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    for (int level = 0; level < kMaxLevels; ++level) {
        const QString core = dir + QStringLiteral("/core");
        if (QFileInfo::exists(core + u'/' + QLatin1String(kBridgeScript)))
            return core;
        bool hadSeparator = false;
        const QString parent = parentOf(dir, &hadSeparator);
        // "/A" goes on to "" (the root, tried as "/core"); "" itself has no parent.
        if (!hadSeparator)
            break;
        dir = parent;
    }
    return {};
}

QString BackendLocator::bridgeFolder(const QString& coreDir) {
    const QFileInfo core(coreDir);
    const QFileInfo inside(coreDir + QStringLiteral("/bridge"));
    if ((inside.isDir() && inside.isWritable()) || (!inside.exists() && core.isWritable()))
        return coreDir + QStringLiteral("/bridge");
    // Qt makes the runtime folder (0700, the user's own) when XDG_RUNTIME_DIR is not set.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/kestrova/bridge");
}

QString BackendLocator::chooseInterpreter(const QString& coreDir) {
    const platform::PythonLayout& layout = platform::pythonLayout();
    const QString candidates[] = {
        coreDir + QStringLiteral("/.venv/") + QString::fromUtf8(layout.venvInterpreter),
        coreDir + QStringLiteral("/runtime/") + QString::fromUtf8(layout.interpreterFile)};
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return bareInterpreterName();
}

QString BackendLocator::bareInterpreterName() {
    return QString::fromUtf8(platform::pythonLayout().bareName);
}

} // namespace ks
