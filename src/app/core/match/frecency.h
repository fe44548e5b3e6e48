#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

namespace ks {

// What the user launched for what they typed: each launch records (query, result id) at a
// time, in a small per-user JSON file replaced whole on every write. Ranking adds points for
// frequent and recent launches; a launch's weight halves every two weeks.
class Frecency {
public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kHalfLifeMs = 14LL * 24 * 3600 * 1000;
    static constexpr int kMaxEntries = 2000;
    // Only the start of a long query is kept: it is what the next search types first.
    static constexpr int kMaxQueryLength = 32;
    // Points per doubling of frecency. A match kind spans 10000, so one launch for the same
    // query last week lifts a result over the kind above it; a stale one barely moves it.
    static constexpr int kBoostScale = 15000;
    static constexpr int kBoostCap = 40000;

    explicit Frecency(QString path, Clock clock = {});

    // Reads the file; a missing file is an empty store. A file that is not a store is moved
    // aside beside it and logged; a store with some bad entries keeps the good ones and a copy
    // of the original is left beside it.
    void load();
    // Counts a launch and writes the file. False, with error(), when the file could not be
    // written; the launch still counts for this run.
    bool record(QStringView query, const QString& id);

    // Launches of id weighted by age and by how their query relates to this one: typed the
    // same start (1), a shorter start of it (0.5), anything else (0.02).
    double frecency(QStringView query, const QString& id) const;
    int boost(QStringView query, const QString& id) const;
    // Points for every id with any launch, for ranking a whole result list at once.
    QHash<QString, int> boosts(QStringView query) const;

    int size() const { return static_cast<int>(_entries.size()); }
    QString error() const { return _error; }
    static QString queryKey(QStringView query);

private:
    struct Entry {
        QString query;
        QString id;
        int count = 0;
        double weight = 0; // launches decayed to the time of the last one
        qint64 last = 0;
    };

    double weightAt(const Entry& entry, qint64 now) const;
    static double relation(const QString& recorded, const QString& typed);
    static int pointsFor(double frecency);
    bool save();
    void setAside(bool keepOriginal, const QString& why);

    QString _path;
    Clock _clock;
    QList<Entry> _entries;
    QString _error;
    // Set when the file could neither be read nor moved aside: writing would destroy it.
    bool _writeBlocked = false;
};

} // namespace ks
