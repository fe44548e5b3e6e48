#include "host/backend_locator.h"

#include <QFileInfo>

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
    return coreDir + QStringLiteral("/bridge");
}

QString BackendLocator::chooseInterpreter(const QString& coreDir) {
#ifdef Q_OS_WIN
    const QString candidates[] = {coreDir + QStringLiteral("/.venv/Scripts/python.exe"),
                                  coreDir + QStringLiteral("/runtime/python.exe")};
#else
    const QString candidates[] = {coreDir + QStringLiteral("/.venv/bin/python3"),
                                  coreDir + QStringLiteral("/runtime/python3")};
#endif
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return bareInterpreterName();
}

QString BackendLocator::bareInterpreterName() {
#ifdef Q_OS_WIN
    return QStringLiteral("python");
#else
    return QStringLiteral("python3");
#endif
}

} // namespace ks
