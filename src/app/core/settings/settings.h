#pragma once

#include "app/core/settings/settings_keys.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;
class QObject;

namespace ks {

// One settings file: loaded on first use, rewritten whole (atomically) by every set, its
// members kept in the order they were first written.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool getBool(const QString& key, bool fallback) const;
    QString getString(const QString& key, const QString& fallback) const;
    int getInt(const QString& key, int fallback) const;
    double getDouble(const QString& key, double fallback) const;
    bool contains(const QString& key) const;
    void set(const QString& key, const QJsonValue& value);

    const QString& filePath() const { return _filePath; }

    // Reads the file again when another process has rewritten it since it was read (its time
    // or size changed); true when it was read again. A process that only reads settings (the
    // capsule) calls it to follow what the main process writes.
    bool reloadIfChanged();

private:
    QJsonValue _lookup(const QString& key) const;
    void _ensureLoaded() const;
    void _save();
    bool _setAsideUnreadableFile(QString& error) const;

    QString _filePath;
    mutable bool _loaded = false;
    // The file exists but could not be read as an object: it is set aside before the first
    // save, so that one failed read does not cost the user every setting in it.
    mutable bool _unreadableFile = false;
    mutable QStringList _order; // insertion order, kept for the file
    mutable QHash<QString, QJsonValue> _values;
    mutable QDateTime _loadedStamp;
    mutable qint64 _loadedSize = -1;
};

// The process's settings, <folder>/Kestrova/settings.json, reached from anywhere: a static
// facade over the store the process's owner installs (Use); without one, over a store of
// the user's file made on first use.
class KSSettings {
public:
    // Makes `store` the one the facade reads and writes while this lives; going, it gives
    // back the store that was there before.
    class Use {
    public:
        explicit Use(SettingsStore& store);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        SettingsStore* _store;
        SettingsStore* _previous;
    };

    static bool getBool(const QString& key, bool fallback = false);
    static QString getString(const QString& key, const QString& fallback = QString());
    static int getInt(const QString& key, int fallback = 0);
    // Integers and floating numbers both read as a number.
    static double getDouble(const QString& key = QStringLiteral("ai_temperature"),
                            double fallback = 0.7);
    static bool contains(const QString& key);
    static void set(const QString& key, const QJsonValue& value);
    // The default of a key of the settings table; undefined for any other key.
    static QJsonValue defaultValue(const QString& key);

    // Where the user's settings file is, by the current environment.
    static QString filePath();
    static SettingsStore& store();

    // Credentials are kept by the secret store (KSScrets), never in the settings file.
    static QString aiApiKey();
    static QString baiduAsrApiKey();
    static QString baiduAsrSecretKey();

    // "PROXY host:port" when requests must go through the manual proxy, else "DIRECT".
    static QString proxyRule();
    // A client that honours proxyRule(); owned by parent.
    static QNetworkAccessManager* createHttpClient(QObject* parent);

#define KS_SETTING_CPP_Bool bool
#define KS_SETTING_CPP_String QString
#define KS_SETTING_CPP_Int int
#define KS_SETTING_CPP_Double double
#define KS_SETTING_ACCESSORS(type, getter, setter, key, fallback)                                  \
    static KS_SETTING_CPP_##type getter() {                                                        \
        return get##type(QStringLiteral(key), fallback);                                           \
    }                                                                                              \
    static void setter(const KS_SETTING_CPP_##type& value) {                                       \
        set(QStringLiteral(key), QJsonValue(value));                                               \
    }
    KS_SETTINGS_TABLE(KS_SETTING_ACCESSORS)
#undef KS_SETTING_ACCESSORS

private:
    static QString getString(const QString& key, const char* fallback) {
        return getString(key, QString::fromUtf8(fallback));
    }
};

} // namespace ks
