/*
 * Finds files either by a live directory walk or by locating and starting an external search
 * program named by kProgramName. Walks and start-ups run on a private pool of at most two threads;
 * the destructor discards queued tasks and waits for running ones. All platform access goes
 * through the injected _system: environment, file checks, the where and tasklist commands,
 * detached starts and pauses. The program lookup tries the copy under the application's data
 * folder first, then known install folders, then where.
 */
#include "app/core/files/everything_search.h"

#include "app/core/files/file_search_paths.h"
#include "app/core/files/file_tree_scan.h"
#include "app/core/log/ks_log.h"

#include <QPointer>
#include <QPromise>
#include <QtConcurrent>

namespace ks {

namespace {

QString joinWindows(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('\\') + name;
}

QString parentFolder(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // No separator, or one at index 0, gives an empty folder; C:\Tools\x.exe gives C:\Tools.
    return cut <= 0 ? QString() : path.left(cut);
}

} // namespace

EverythingSearch::Config EverythingSearch::defaultConfig() {
    Config config;
    config.scanRoots = FileSearchPaths::scanRoots();
    return config;
}

EverythingSearch::EverythingSearch(Config config, std::unique_ptr<EverythingSystem> system,
                                   QObject* parent)
    : QObject(parent), _config(std::move(config)), _system(std::move(system)) {
    // Live walks are disk-bound: two at a time is plenty, and they never crowd out the
    // application's other background work.
    _pool.setMaxThreadCount(2);
}

EverythingSearch::~EverythingSearch() {
    _pool.clear();
    _pool.waitForDone();
}

QFuture<QStringList> EverythingSearch::searchWithFileSystemFallback(const QString& text) {
    FileTreeScan::SearchInput input;
    // The query is trimmed and lower-cased. A blank one returns an already finished empty result
    // without touching the pool.
    input.needle = text.trimmed().toLower();
    if (input.needle.isEmpty())
        return QtFuture::makeReadyFuture(QStringList());
    input.roots = _config.scanRoots;
    input.maxDepth = _config.maxDepth;
    input.maxResults = _config.maxResults;
    // input is captured by value, so the task does not read _config after it has been queued.
    return QtConcurrent::run(&_pool, [input](QPromise<QStringList>& promise) {
        QStringList found =
            FileTreeScan::searchScan(input, [&promise] { return promise.isCanceled(); });
        if (!promise.isCanceled())
            promise.addResult(std::move(found));
    });
}

QStringList EverythingSearch::_whereLines() {
    const EverythingSystem::Outcome outcome =
        _system->run(QStringLiteral("where"), {QLatin1String(kProgramName)}, true, 5000);
    // Only a failure to start or finish is logged. A nonzero exit from where is taken as no match.
    if (!outcome.started || !outcome.finished) {
        KSLog::w(QStringLiteral("Everything: where failed: %1").arg(outcome.error));
        return {};
    }
    if (outcome.exitCode != 0)
        return {};
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(outcome.output).split(QLatin1Char('\n')))
        lines.append(line.trimmed());
    return lines;
}

QStringList EverythingSearch::_candidateFolders() {
    QStringList bases;
    // Base folders come from three environment variables, then from fixed Program Files paths on
    // drives C to F. Each base is combined with four folder names.
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        const QString value = _system->environment(name);
        if (!value.isEmpty())
            bases.append(value);
    }
    for (const QChar drive : {u'C', u'D', u'E', u'F'}) {
        bases.append(drive + QStringLiteral(":\\Program Files"));
        bases.append(drive + QStringLiteral(":\\Program Files (x86)"));
        bases.append(drive + QStringLiteral(":\\Program Files (x86)\\Everything"));
    }
    QStringList folders;
    for (const QString& base : bases) {
        for (const char* sub :
             {"Everything", "Everything 1.4", "Everything 1.5a", "Everything (x64)"})
            folders.append(joinWindows(base, QLatin1String(sub)));
    }
    // Folders of matches reported by where come last, and each is kept only when the reported file
    // exists.
    for (const QString& line : _whereLines()) {
        if (!line.isEmpty() && _system->fileExists(line))
            folders.append(parentFolder(line));
    }
    return folders;
}

std::optional<QString> EverythingSearch::findEverythingExePath() {
    // On an unsupported system the lookup ends with no path.
    if (!_system->supported())
        return std::nullopt;
    const QString program = QLatin1String(kProgramName);
    const QString shipped =
        joinWindows(joinWindows(joinWindows(_system->applicationFolder(), QStringLiteral("data")),
                                QStringLiteral("everything")),
                    program);
    if (_system->fileExists(shipped))
        return shipped;
    for (const QString& folder : _candidateFolders()) {
        const QString candidate = joinWindows(folder, program);
        if (_system->fileExists(candidate))
            return candidate;
    }
    // This runs where again and uses only its first line, and only when that file exists.
    const QStringList lines = _whereLines();
    if (!lines.isEmpty() && !lines.first().isEmpty() && _system->fileExists(lines.first()))
        return lines.first();
    return std::nullopt;
}

bool EverythingSearch::_isRunning() {
    const EverythingSystem::Outcome outcome =
        _system->run(QStringLiteral("tasklist"),
                     {QStringLiteral("/NH"), QStringLiteral("/FI"),
                      QStringLiteral("IMAGENAME eq Everything.exe")},
                     false, 2000);
    if (!outcome.started || !outcome.finished) {
        KSLog::w(QStringLiteral("Everything: tasklist failed: %1").arg(outcome.error));
        return false;
    }
    // /NH drops the header and /FI filters by image name. The program counts as running when
    // kProgramName appears anywhere in the output.
    return QString::fromLocal8Bit(outcome.output).contains(QLatin1String(kProgramName));
}

bool EverythingSearch::ensureRunning() {
    const std::optional<QString> path = findEverythingExePath();
    if (!path)
        return false;
    if (_isRunning())
        return true;
    QString error;
    if (!_system->startDetached(*path, {QStringLiteral("-startup")}, &error))
        KSLog::w(QStringLiteral("Everything: cannot start %1: %2").arg(*path, error));
    // Waits 1200 ms after the start attempt, even a failed one, and the answer is the second
    // running check.
    _system->pause(1200);
    return _isRunning();
}

QFuture<bool> EverythingSearch::ensureRunningAsync() {
    // Runs ensureRunning on the pool, so its process calls and pause stay off the caller's thread.
    // It captures this, and the destructor's waitForDone waits for the task to end.
    return QtConcurrent::run(&_pool, [this] { return ensureRunning(); });
}

} // namespace ks
