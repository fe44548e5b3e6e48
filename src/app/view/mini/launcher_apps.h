#pragma once

#include "app/core/match/match_types.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace ks {

// One installed application as the launcher searches it.
struct LauncherApp {
    QString id;   // desktop-file id: the same application whatever source found it
    QString path; // what the shell starts
    QString name;
    QString genericName;
    QString comment;
    QStringList keywords;
};

// A found application: name, path, id and the name's characters to emphasise.
struct LauncherAppHit {
    LauncherApp app;
    Match match;
};

// The user's installed applications, read once (on the first search) and searched by the one
// matcher over their name, generic name, keywords and description, in the translated form.
// A match in the name ranks above one in the other texts.
class LauncherApps {
public:
    using Loader = std::function<QList<LauncherApp>()>;
    // The desktop's own list, with Chinese texts where the entries carry them.
    static Loader systemLoader();

    explicit LauncherApps(Loader loader = systemLoader());

    // `boosts`: points by desktop-file id for what was launched for this query before.
    QList<LauncherAppHit> search(const QString& query, MatchOptions options, int limit,
                                 const QHash<QString, int>& boosts = {});
    // The application with this desktop-file id, if installed.
    std::optional<LauncherApp> byId(const QString& id);
    // The list is read again on the next search (after software was installed).
    void reload() { _loaded = false; }

private:
    void ensureLoaded();

    Loader _loader;
    QList<LauncherApp> _apps;
    bool _loaded = false;
};

// The desktop-file id of a path (file name, or its part below an "applications" folder).
QString desktopFileIdOf(const QString& path);

// One list of application rows from every source, one row per application: the launcher's own
// hits first, then the backend's applications and the desktop entries among the found files
// (both by desktop-file id), at most `limit`. `files` loses the entries that became rows.
// Each row is a map with name, path, id and (for own hits) positions.
QVariantList mergeApplications(const QList<LauncherAppHit>& own, const QVariantList& backend,
                               QStringList& files, LauncherApps* known, int limit);

} // namespace ks
