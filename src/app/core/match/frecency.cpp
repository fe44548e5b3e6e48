/*
 * Keeps a launch history of (query, result id) pairs with decaying weights and turns it into score
 * boosts. load reads a versioned JSON file, sets a damaged file aside, and merges repeated pairs.
 * record bumps or adds an entry, then rewrites the whole list through QSaveFile. Weights are
 * stored as of last and decayed on reading, halving every kHalfLifeMs. frecency and boosts sum an
 * id's decayed weights, each scaled by how its recorded query relates to the typed one, and
 * pointsFor maps each sum to capped points on a log scale.
 */
#include "app/core/match/frecency.h"

#include "app/core/match/match_log.h"
#include "app/core/match/match_query.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace ks {

namespace {

constexpr int kVersion = 1;

// All five fields must be present with the right JSON types. Beyond that, id must be non-empty,
// query at most twice kMaxQueryLength, count positive, last non-negative before truncation, and
// weight finite, positive and no larger than count; record and the merge in load both keep that
// last rule.
bool readEntry(const QJsonValue& value, QString& query, QString& id, int& count, double& weight,
               qint64& last) {
    const QJsonObject object = value.toObject();
    const QJsonValue q = object.value(u"query");
    const QJsonValue i = object.value(u"id");
    const QJsonValue c = object.value(u"count");
    const QJsonValue w = object.value(u"weight");
    const QJsonValue l = object.value(u"last");
    if (!value.isObject() || !q.isString() || !i.isString() || !c.isDouble() || !w.isDouble() ||
        !l.isDouble())
        return false;
    query = q.toString();
    id = i.toString();
    count = c.toInt(0);
    weight = w.toDouble();
    last = static_cast<qint64>(l.toDouble());
    return !id.isEmpty() && query.size() <= Frecency::kMaxQueryLength * 2 && count > 0 &&
           std::isfinite(weight) && weight > 0 && weight <= count && l.toDouble() >= 0;
}

} // namespace

// Any callable returning milliseconds since the epoch may be passed; an empty one falls back to
// the system clock.
Frecency::Frecency(QString path, Clock clock) : _path(std::move(path)), _clock(std::move(clock)) {
    if (!_clock)
        _clock = [] {
            return QDateTime::currentMSecsSinceEpoch();
        };
}

// A key is the code points MatchQuery yields for the query, cut to kMaxQueryLength, so queries
// yielding the same code points share entries.
QString Frecency::queryKey(QStringView query) {
    const MatchQuery folded(query);
    const std::vector<char32_t>& points = folded.codePoints();
    const size_t kept = std::min<size_t>(points.size(), kMaxQueryLength);
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(kept));
}

void Frecency::load() {
    // State is reset first, so a missing file means an empty history that can still be written.
    _entries.clear();
    _error.clear();
    _writeBlocked = false;
    QFile file(_path);
    if (!file.exists())
        return;
    // An unreadable, non-JSON or wrong-version file is moved aside whole, so the next save starts
    // a fresh file.
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(false, QStringLiteral("unreadable: ") + file.errorString());
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        setAside(false, QStringLiteral("not JSON: ") + parseError.errorString());
        return;
    }
    if (root.value(u"version").toInt(-1) != kVersion || !root.value(u"entries").isArray()) {
        setAside(false, QStringLiteral("not a launch history of version %1").arg(kVersion));
        return;
    }
    int bad = 0;
    QHash<QPair<QString, QString>, int> seen;
    const QJsonArray entries = root.value(u"entries").toArray();
    // Invalid entries are skipped one by one and counted, and the rest still load.
    for (const QJsonValue& value : entries) {
        Entry entry;
        if (!readEntry(value, entry.query, entry.id, entry.count, entry.weight, entry.last)) {
            ++bad;
            continue;
        }
        const auto key = qMakePair(entry.query, entry.id);
        const auto it = seen.constFind(key);
        if (it == seen.constEnd()) {
            seen.insert(key, static_cast<int>(_entries.size()));
            _entries.append(entry);
            continue;
        }
        // A repeated pair (an older file merged by hand): both launches count.
        Entry& kept = _entries[*it];
        // Both weights are decayed to the later last before being added: weights 2 and 1 recorded
        // one half-life apart become 1 + 1 = 2 at the later time.
        const qint64 last = std::max(kept.last, entry.last);
        kept.weight = weightAt(kept, last) + weightAt(entry, last);
        kept.count += entry.count;
        kept.last = last;
    }
    // When entries were skipped, the file is only copied aside: the good entries have loaded, and
    // the next save rewrites the file.
    if (bad > 0)
        setAside(true, QStringLiteral("%1 unreadable entries skipped").arg(bad));
}

void Frecency::setAside(bool keepOriginal, const QString& why) {
    // The UTC stamp comes from the clock given, with -1, -2 and so on appended while a file by
    // that name already exists.
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(_clock()).toUTC().toString(u"yyyyMMdd-HHmmss");
    QString aside = _path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = _path + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    const bool moved = keepOriginal ? QFile::copy(_path, aside) : QFile::rename(_path, aside);
    if (moved) {
        qCWarning(lcMatch).noquote() << "launch history" << _path << why << "- kept as" << aside;
        return;
    }
    // Without a copy elsewhere, the next write would be the only loss: do not write.
    _writeBlocked = true;
    _error = QStringLiteral("cannot set aside %1").arg(_path);
    qCWarning(lcMatch).noquote() << "launch history" << _path << why
                                 << "- could not be set aside; it will not be written";
}

// Decay by half-lives: an entry last used two half-lives ago counts for a quarter of its weight,
// and a last in the future counts as age 0.
double Frecency::weightAt(const Entry& entry, qint64 now) const {
    const qint64 age = std::max<qint64>(0, now - entry.last);
    return entry.weight * std::exp2(-static_cast<double>(age) / kHalfLifeMs);
}

bool Frecency::record(QStringView query, const QString& id) {
    if (id.isEmpty()) {
        _error = QStringLiteral("a launch needs a result id");
        return false;
    }
    const QString key = queryKey(query);
    const qint64 now = _clock();
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [&](const Entry& e) { return e.query == key && e.id == id; });
    if (it == _entries.end()) {
        // A new pair in a full list first evicts the entry with the smallest decayed weight at
        // now.
        if (_entries.size() >= kMaxEntries) {
            // The faintest memory makes room.
            const auto faintest = std::min_element(_entries.begin(), _entries.end(),
                                                   [&](const Entry& a, const Entry& b) {
                                                       return weightAt(a, now) < weightAt(b, now);
                                                   });
            _entries.erase(faintest);
        }
        // A new entry starts with count 1 and weight 1 at now, keeping weight no larger than
        // count.
        _entries.append({key, id, 1, 1.0, now});
    } else {
        it->weight = weightAt(*it, now) + 1.0;
        it->count += 1;
        // Taking the maximum keeps last from moving back if the clock does.
        it->last = std::max(it->last, now);
    }
    // Every launch rewrites the whole file, and the result is that of the save.
    return save();
}

bool Frecency::save() {
    // Writing is blocked after a failed set-aside, so an original that has no copy is never
    // overwritten.
    if (_writeBlocked)
        return false;
    QJsonArray entries;
    for (const Entry& e : std::as_const(_entries)) {
        entries.append(QJsonObject{{u"query"_qs, e.query},
                                   {u"id"_qs, e.id},
                                   {u"count"_qs, e.count},
                                   {u"weight"_qs, e.weight},
                                   {u"last"_qs, static_cast<double>(e.last)}});
    }
    const QJsonObject root{{u"version"_qs, kVersion}, {u"entries"_qs, entries}};
    QDir().mkpath(QFileInfo(_path).absolutePath());
    QSaveFile file(_path);
    // What the user typed, so for this user's eyes only.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        _error = QStringLiteral("cannot write %1: %2").arg(_path, file.errorString());
        qCWarning(lcMatch).noquote() << "launch history:" << _error;
        return false;
    }
    _error.clear();
    return true;
}

// A recorded query that extends the typed one counts in full (recorded "note", typed "no"), a
// typed query that extends the recorded one counts half, and anything else counts 0.02. An empty
// typed query gives 1.0 for every entry.
double Frecency::relation(const QString& recorded, const QString& typed) {
    if (recorded.startsWith(typed))
        return 1.0;
    if (typed.startsWith(recorded))
        return 0.5;
    return 0.02;
}

int Frecency::pointsFor(double frecency) {
    // log2 grows slowly: a frecency of 3 gives kBoostScale × 2 points, which is then capped at
    // kBoostCap and rounded.
    const double points = kBoostScale * std::log2(1.0 + frecency);
    return static_cast<int>(std::lround(std::min<double>(points, kBoostCap)));
}

// Every entry is scanned on each call; boosts does the same scan once for all ids.
double Frecency::frecency(QStringView query, const QString& id) const {
    const QString typed = queryKey(query);
    const qint64 now = _clock();
    double sum = 0;
    for (const Entry& e : _entries) {
        if (e.id == id)
            sum += weightAt(e, now) * relation(e.query, typed);
    }
    return sum;
}

int Frecency::boost(QStringView query, const QString& id) const {
    return pointsFor(frecency(query, id));
}

QHash<QString, int> Frecency::boosts(QStringView query) const {
    const QString typed = queryKey(query);
    const qint64 now = _clock();
    QHash<QString, double> sums;
    // Every id present in the history gets a sum, even when all of its entries relate only weakly
    // to the typed query.
    for (const Entry& e : _entries)
        sums[e.id] += weightAt(e, now) * relation(e.query, typed);
    QHash<QString, int> result;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        result.insert(it.key(), pointsFor(it.value()));
    return result;
}

} // namespace ks
