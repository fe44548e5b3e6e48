/*
 * Loads installed applications lazily through a replaceable loader and ranks them against a query.
 * search() scores name matches directly and other-text matches with a penalty, adds per-id boosts,
 * then stable-sorts and truncates. mergeApplications() joins these hits with the backend's rows
 * and with desktop entries found among files. Each row is keyed by desktop-file id for .desktop
 * paths and by path otherwise, so the first source to reach a key wins.
 */
#include "launcher_apps.h"

#include "app/core/match/matcher.h"
#include "platform/applications.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace ks {

namespace {

// A match in the other texts still finds the application, below every match in its name.
constexpr int kOtherTextPenalty = 6 * kKindSpan;

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// Matched character positions become a QVariantList so they can sit in a row map.
QVariantList positionsOf(const Match& m) {
    QVariantList out;
    for (int p : m.positions)
        out.append(p);
    return out;
}

} // namespace

LauncherApps::Loader LauncherApps::systemLoader() {
    return [] {
        QList<LauncherApp> apps;
        for (const platform::InstalledApplication& a : platform::installedApplications("zh_CN")) {
            LauncherApp app{fromUtf8(a.id),          fromUtf8(a.path),    fromUtf8(a.name),
                            fromUtf8(a.genericName), fromUtf8(a.comment), {}};
            for (const std::string& k : a.keywords)
                app.keywords.append(fromUtf8(k));
            apps.append(app);
        }
        return apps;
    };
}

LauncherApps::LauncherApps(Loader loader) : _loader(std::move(loader)) {}

void LauncherApps::ensureLoaded() {
    if (_loaded)
        return;
    // With no loader the list is empty but still marked loaded, so loading is not retried until
    // reload().
    _apps = _loader ? _loader() : QList<LauncherApp>{};
    _loaded = true;
}

QList<LauncherAppHit> LauncherApps::search(const QString& query, MatchOptions options, int limit,
                                           const QHash<QString, int>& boosts) {
    ensureLoaded();
    QList<LauncherAppHit> hits;
    const QString q = query.trimmed();
    // A blank or whitespace-only query gives no hits rather than every application.
    if (q.isEmpty())
        return hits;
    Matcher matcher(options);
    matcher.setQuery(q);
    for (const LauncherApp& app : _apps) {
        if (std::optional<Match> m = matcher.match(app.name)) {
            hits.append({app, *m});
            continue;
        }
        // The other texts find it, but emphasise nothing of the name.
        std::optional<int> best;
        // best keeps the highest score among generic name, comment and keywords; value_or seeds it
        // with the first match's own score. For example, scores 40 and 55 give 55, minus
        // kOtherTextPenalty.
        for (const QString& other : QStringList{app.genericName, app.comment} + app.keywords) {
            if (other.isEmpty())
                continue;
            if (std::optional<Match> m = matcher.match(other))
                best = std::max(best.value_or(m->score), m->score);
        }
        if (best) {
            // Only kind and score are set on this fresh Match; nothing of the name is marked.
            Match m;
            m.kind = MatchKind::Fuzzy;
            m.score = *best - kOtherTextPenalty;
            hits.append({app, m});
        }
    }
    for (LauncherAppHit& hit : hits)
        hit.match.score += boosts.value(hit.app.id);
    // Boosts are added before sorting, so earlier launches can lift a hit above a better text
    // match. Equal scores keep the application-list order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const LauncherAppHit& a, const LauncherAppHit& b) {
                         return a.match.score > b.match.score;
                     });
    if (hits.size() > limit)
        hits.resize(limit);
    return hits;
}

std::optional<LauncherApp> LauncherApps::byId(const QString& id) {
    ensureLoaded();
    for (const LauncherApp& app : _apps)
        if (app.id == id)
            return app;
    return std::nullopt;
}

QString desktopFileIdOf(const QString& path) {
    return QString::fromStdString(platform::desktopFileId(path.toStdString()));
}

QVariantList mergeApplications(const QList<LauncherAppHit>& own, const QVariantList& backend,
                               QStringList& files, LauncherApps* known, int limit) {
    QVariantList rows;
    QSet<QString> seen;
    auto keyOf = [](const QString& path) {
        return path.endsWith(QLatin1String(".desktop")) ? desktopFileIdOf(path) : path;
    };
    // The key enters seen even when limit is reached and the row is not appended.
    auto add = [&](QVariantMap row) {
        const QString key = keyOf(row.value(QStringLiteral("path")).toString());
        if (seen.contains(key))
            return;
        seen.insert(key);
        row.insert(QStringLiteral("id"), key);
        if (rows.size() < limit)
            rows.append(row);
    };
    for (const LauncherAppHit& hit : own)
        add({{"name", hit.app.name},
             {"path", hit.app.path},
             {"positions", positionsOf(hit.match)}});
    for (const QVariant& v : backend) {
        QVariantMap row = v.toMap();
        row.remove(QStringLiteral("positions"));
        add(row);
    }
    // A desktop entry the file index found is the application, not a file to open.
    QStringList keptFiles;
    // Every .desktop file leaves files, whether it becomes a row, is a duplicate or is skipped;
    // only other files stay.
    for (const QString& file : files) {
        if (!file.endsWith(QLatin1String(".desktop"))) {
            keptFiles.append(file);
            continue;
        }
        const QString id = desktopFileIdOf(file);
        // With no known list, every desktop file becomes a row named after its file name.
        const std::optional<LauncherApp> app = known ? known->byId(id) : std::nullopt;
        // An entry of the menus' own folders that the menus do not show (hidden, for another
        // desktop, program missing) is no application to offer.
        if (!app && known && file.contains(QLatin1String("/applications/")))
            continue;
        add({{"name", app ? app->name : QFileInfo(file).completeBaseName()},
             {"path", app ? app->path : file}});
    }
    // files is replaced only here, so the loop above reads the caller's original list.
    files = keptFiles;
    return rows;
}

} // namespace ks
