#include "app/core/settings/settings.h"

#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/settings/secrets.h"
#include "app/core/text_file.h"

#include <QFile>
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

struct Store {
    bool loaded = false;
    // The file exists but could not be read as an object: it is set aside before the first
    // save, so that one failed read does not cost the user every setting in it.
    bool unreadableFile = false;
    QStringList order; // insertion order, kept for the file
    QHash<QString, QJsonValue> values;
};

Store& store() {
    static Store s;
    return s;
}

QJsonValue lookup(const QString& key) {
    return store().values.value(key, QJsonValue(QJsonValue::Undefined));
}

// The compact JSON text of one value ("[x]" without its brackets).
QByteArray compactJson(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// QJsonObject sorts its members; the file keeps the map's insertion order instead.
QByteArray encodeOrdered(const Store& s) {
    QByteArray out = "{";
    for (const QString& key : s.order) {
        if (out.size() > 1)
            out += ',';
        out += compactJson(key) + ':' + compactJson(s.values.value(key));
    }
    return out + '}';
}

QString setAsidePath() {
    return KSSettings::filePath() + QStringLiteral(".unreadable");
}

// Keeps a copy of the unreadable file beside it; false when no copy could be made.
bool setAsideUnreadableFile(QString& error) {
    QFile file(KSSettings::filePath());
    if (!file.exists())
        return true;
    QFile::remove(setAsidePath()); // the newest unreadable file is the one worth keeping
    if (file.copy(setAsidePath()))
        return true;
    error = QStringLiteral("the unreadable settings file could not be kept (%1); it was left "
                           "as it is and the change is not saved")
                .arg(file.errorString());
    return false;
}

} // namespace

QString KSSettings::filePath() {
    return Paths::joinFile(Paths::settingsFolder(), QStringLiteral("settings.json"));
}

void KSSettings::_ensureLoaded() {
    Store& s = store();
    if (s.loaded)
        return;
    s.loaded = true;
    QFile file(filePath());
    if (!file.exists())
        return;
    s.unreadableFile = true;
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
    s.unreadableFile = false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        s.order.append(it.key());
        s.values.insert(it.key(), it.value());
    }
}

void KSSettings::_save() {
    Store& s = store();
    if (s.unreadableFile) {
        QString error;
        if (!setAsideUnreadableFile(error)) {
            KSLog::w(QStringLiteral("KSSettings save: ") + error);
            return;
        }
        KSLog::w(QStringLiteral("KSSettings save: the unreadable settings file was kept as %1")
                     .arg(setAsidePath()));
        s.unreadableFile = false;
    }
    const QString error = TextFile::writeAtomically(filePath(), encodeOrdered(s));
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("KSSettings save: %1").arg(error));
}

bool KSSettings::contains(const QString& key) {
    _ensureLoaded();
    return store().values.contains(key);
}

bool KSSettings::getBool(const QString& key, bool fallback) {
    _ensureLoaded();
    const QJsonValue v = lookup(key);
    return v.isBool() ? v.toBool() : fallback;
}

QString KSSettings::getString(const QString& key, const QString& fallback) {
    _ensureLoaded();
    const QJsonValue v = lookup(key);
    return v.isString() ? v.toString() : fallback;
}

int KSSettings::getInt(const QString& key, int fallback) {
    _ensureLoaded();
    const QJsonValue v = lookup(key);
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // Only whole numbers count as integers; 2.5 where an integer belongs is the default.
    if (std::floor(d) != d || d < INT_MIN || d > INT_MAX)
        return fallback;
    return static_cast<int>(d);
}

double KSSettings::getDouble(const QString& key, double fallback) {
    _ensureLoaded();
    const QJsonValue v = lookup(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

void KSSettings::set(const QString& key, const QJsonValue& value) {
    _ensureLoaded();
    Store& s = store();
    if (!s.values.contains(key))
        s.order.append(key);
    s.values.insert(key, value);
    _save();
}

QString KSSettings::aiApiKey() {
    return KSScrets::get(QStringLiteral("ai_api_key"));
}

QString KSSettings::baiduAsrApiKey() {
    return KSScrets::get(QStringLiteral("baidu_asr_api_key"));
}

QString KSSettings::baiduAsrSecretKey() {
    return KSScrets::get(QStringLiteral("baidu_asr_secret_key"));
}

QString KSSettings::proxyRule() {
    const QString manual = manualProxy();
    if (!sysProxy() || manual.isEmpty())
        return QStringLiteral("DIRECT");
    if (manual.contains(u':'))
        return QStringLiteral("PROXY ") + manual;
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
    const QString hostPort = rule.mid(6);
    const qsizetype colon = hostPort.lastIndexOf(u':');
    bool ok = false;
    const int port = hostPort.mid(colon + 1).toInt(&ok);
    client->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, hostPort.left(colon),
                                   ok ? static_cast<quint16>(port) : 7890));
    return client;
}

void KSSettings::resetForTesting() {
    store() = Store{};
}

} // namespace ks
