/*
 * SettingsStore holds the settings file's members in a hash plus a key-order list, loaded lazily
 * and reloaded by reloadIfChanged when the file's modification time or size differs. Typed getters
 * return the fallback when the stored JSON type does not fit; set appends new keys at the end and
 * rewrites the whole file in that order. KSSettings is a static facade over the installed store
 * (or a store of the user's file), plus a defaults table built from KS_SETTINGS_TABLE and helpers
 * that turn the proxy settings into a rule string and an HTTP client.
 */
#include "app/core/settings/settings.h"

#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/text_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <climits>
#include <cmath>

namespace ks {

namespace {

// Function-local static pointer that KSSettings::Use sets and restores; null means no store is
// installed.
SettingsStore*& installed() {
    static SettingsStore* store = nullptr;
    return store;
}

// The compact JSON text of one value ("[x]" without its brackets).
QByteArray compactJson(const QJsonValue& value) {
    // Example: the string a is wrapped as ["a"]; dropping the first and last byte leaves "a",
    // quoted and escaped as JSON requires.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// QJsonObject sorts its members; the file keeps the map's insertion order instead.
QByteArray encodeOrdered(const QStringList& order, const QHash<QString, QJsonValue>& values) {
    // Example: order [b, a] with b=1 and a=2 gives {"b":1,"a":2}.
    QByteArray out = "{";
    for (const QString& key : order) {
        // A comma goes before every member except the first, which is the only one written while
        // out is still "{".
        if (out.size() > 1)
            out += ',';
        // Keys go through compactJson too, so quotes and escapes in them are handled.
        out += compactJson(key) + ':' + compactJson(values.value(key));
    }
    return out + '}';
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : _filePath(std::move(filePath)) {}

// Keeps a copy of the unreadable file beside it; false when no copy could be made.
bool SettingsStore::_setAsideUnreadableFile(QString& error) const {
    QFile file(_filePath);
    if (!file.exists())
        return true;
    const QString aside = _filePath + QStringLiteral(".unreadable");
    QFile::remove(aside); // the newest unreadable file is the one worth keeping
    // The copy leaves the original in place; it is replaced only by the atomic write that follows.
    if (file.copy(aside))
        return true;
    error = QStringLiteral("the unreadable settings file could not be kept (%1); it was left "
                           "as it is and the change is not saved")
                .arg(file.errorString());
    return false;
}

bool SettingsStore::reloadIfChanged() {
    const QFileInfo info(_filePath);
    // A missing file counts as an invalid stamp and size -1, so a file created or deleted since
    // the last load also triggers a reload.
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (_loaded && stamp == _loadedStamp && size == _loadedSize)
        return false;
    // Everything in memory is dropped before reading; set() saves each change at once, so this
    // loses nothing that was written.
    _loaded = false;
    _order.clear();
    _values.clear();
    _ensureLoaded();
    return true;
}

void SettingsStore::_ensureLoaded() const {
    if (_loaded)
        return;
    // Set before reading, so a failed load is not retried until reloadIfChanged sees the file
    // change.
    _loaded = true;
    QFile file(_filePath);
    const QFileInfo info(_filePath);
    // Stamp and size are taken before reading and compared against the same values in
    // reloadIfChanged.
    _loadedStamp = info.exists() ? info.lastModified() : QDateTime();
    _loadedSize = info.exists() ? info.size() : -1;
    if (!file.exists())
        return;
    // Every early return below leaves the file marked unreadable; only a parsed object clears it.
    _unreadableFile = true;
    if (!file.open(QIODevice::ReadOnly)) {
        KSLog::w(QStringLiteral("KSSettings load: %1").arg(file.errorString()));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        KSLog::w(QStringLiteral("KSSettings load: %1").arg(error.errorString()));
        return;
    }
    if (!doc.isObject()) {
        KSLog::w(QStringLiteral("KSSettings load: settings file is not a JSON object"));
        return;
    }
    _unreadableFile = false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // QJsonObject iterates in sorted key order, so after a load the order is alphabetical;
        // keys set later are appended after it.
        _order.append(it.key());
        _values.insert(it.key(), it.value());
    }
}

void SettingsStore::_save() {
    if (_unreadableFile) {
        QString error;
        // When no copy can be kept, the change stays in memory only and the flag remains set, so
        // the next set tries again.
        if (!_setAsideUnreadableFile(error)) {
            KSLog::w(QStringLiteral("KSSettings save: ") + error);
            return;
        }
        KSLog::w(QStringLiteral("KSSettings save: the unreadable settings file was kept as %1")
                     .arg(_filePath + QStringLiteral(".unreadable")));
        _unreadableFile = false;
    }
    const QString error = TextFile::writeAtomically(_filePath, encodeOrdered(_order, _values));
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("KSSettings save: %1").arg(error));
}

QJsonValue SettingsStore::_lookup(const QString& key) const {
    _ensureLoaded();
    // A missing key yields Undefined, which fails every isBool, isString or isDouble test, so each
    // getter returns its fallback.
    return _values.value(key, QJsonValue(QJsonValue::Undefined));
}

bool SettingsStore::contains(const QString& key) const {
    _ensureLoaded();
    return _values.contains(key);
}

bool SettingsStore::getBool(const QString& key, bool fallback) const {
    const QJsonValue v = _lookup(key);
    // A string "true" is not a JSON bool, so it returns the fallback.
    return v.isBool() ? v.toBool() : fallback;
}

QString SettingsStore::getString(const QString& key, const QString& fallback) const {
    const QJsonValue v = _lookup(key);
    return v.isString() ? v.toString() : fallback;
}

int SettingsStore::getInt(const QString& key, int fallback) const {
    const QJsonValue v = _lookup(key);
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // Only whole numbers count as integers; 2.5 where an integer belongs is the default.
    if (std::floor(d) != d || d < INT_MIN || d > INT_MAX)
        return fallback;
    return static_cast<int>(d);
}

double SettingsStore::getDouble(const QString& key, double fallback) const {
    const QJsonValue v = _lookup(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

void SettingsStore::set(const QString& key, const QJsonValue& value) {
    _ensureLoaded();
    // A new key goes to the end of the order; an existing key keeps its place.
    if (!_values.contains(key))
        _order.append(key);
    _values.insert(key, value);
    // The stamp is not refreshed after this write, so the next reloadIfChanged rereads the file
    // just saved.
    _save();
}

KSSettings::Use::Use(SettingsStore& store) : _store(&store), _previous(installed()) {
    installed() = &store;
}

KSSettings::Use::~Use() {
    if (installed() == _store)
        installed() = _previous;
}

SettingsStore& KSSettings::store() {
    if (SettingsStore* store = installed())
        return *store;
    // A part of the program run without an owner (a tool on its own) reads the user's file.
    static SettingsStore* own = new SettingsStore(filePath());
    return *own;
}

QString KSSettings::filePath() {
    return Paths::joinFile(Paths::settingsFolder(), QStringLiteral("settings.json"));
}

bool KSSettings::contains(const QString& key) {
    return store().contains(key);
}

bool KSSettings::getBool(const QString& key, bool fallback) {
    return store().getBool(key, fallback);
}

QString KSSettings::getString(const QString& key, const QString& fallback) {
    return store().getString(key, fallback);
}

int KSSettings::getInt(const QString& key, int fallback) {
    return store().getInt(key, fallback);
}

double KSSettings::getDouble(const QString& key, double fallback) {
    return store().getDouble(key, fallback);
}

void KSSettings::set(const QString& key, const QJsonValue& value) {
    store().set(key, value);
}

namespace {
// The tableDefault overloads turn each table row's fallback literal into the matching JSON type; a
// C string becomes a JSON string.
QJsonValue tableDefault(bool value) {
    return value;
}
QJsonValue tableDefault(int value) {
    return value;
}
QJsonValue tableDefault(double value) {
    return value;
}
QJsonValue tableDefault(const char* value) {
    return QString::fromUtf8(value);
}
} // namespace

QJsonValue KSSettings::defaultValue(const QString& key) {
    // Built once on the first call. Each KS_SETTINGS_TABLE row inserts its name with its fallback.
    static const QHash<QString, QJsonValue> defaults = [] {
        QHash<QString, QJsonValue> d;
#define KS_SETTING_DEFAULT(type, getter, setter, name, fallback)                                   \
    d.insert(QStringLiteral(name), tableDefault(fallback));
        KS_SETTINGS_TABLE(KS_SETTING_DEFAULT)
#undef KS_SETTING_DEFAULT
        return d;
    }();
    // Undefined for a key that is not in the table.
    return defaults.value(key, QJsonValue(QJsonValue::Undefined));
}

QString KSSettings::proxyRule() {
    const QString manual = manualProxy();
    // DIRECT unless sysProxy is on and a manual proxy is set.
    if (!sysProxy() || manual.isEmpty())
        return QStringLiteral("DIRECT");
    // A manual value that already has a port, such as host:8080, is used as is: PROXY host:8080.
    if (manual.contains(u':'))
        return QStringLiteral("PROXY ") + manual;
    // Example: manual host with proxyPort 0 gives PROXY host:7890.
    const int port = proxyPort() < 1 ? 7890 : proxyPort();
    return QStringLiteral("PROXY %1:%2").arg(manual).arg(port);
}

QNetworkAccessManager* KSSettings::createHttpClient(QObject* parent) {
    auto* client = new QNetworkAccessManager(parent);
    const QString rule = proxyRule();
    if (rule == QLatin1String("DIRECT")) {
        client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return client;
    }
    // mid(6) strips the "PROXY " prefix.
    const QString hostPort = rule.mid(6);
    const qsizetype colon = hostPort.lastIndexOf(u':');
    bool ok = false;
    // The last colon splits host from port; a port that does not parse, such as in host:abc, falls
    // back to 7890.
    const int port = hostPort.mid(colon + 1).toInt(&ok);
    // Any rule other than DIRECT becomes an HTTP proxy.
    client->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, hostPort.left(colon),
                                   ok ? static_cast<quint16>(port) : 7890));
    return client;
}

} // namespace ks
