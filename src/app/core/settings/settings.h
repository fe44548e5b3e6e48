#pragma once

#include "app/core/settings/settings_keys.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;
class QObject;

namespace ks {

// The process-wide store of user preferences, persisted to <folder>/Kestrova/settings.json.
// Loaded once per process on first use; every set rewrites the file.
class KSSettings {
public:
    static bool getBool(const QString& key, bool fallback = false);
    static QString getString(const QString& key, const QString& fallback = QString());
    static int getInt(const QString& key, int fallback = 0);
    // Integers and floating numbers both read as a number.
    static double getDouble(const QString& key = QStringLiteral("ai_temperature"),
                            double fallback = 0.7);
    static bool contains(const QString& key);
    static void set(const QString& key, const QJsonValue& value);

    static QString filePath();

    // Credentials are kept by the secret store (KSScrets), never in the settings file.
    static QString aiApiKey();
    static QString baiduAsrApiKey();
    static QString baiduAsrSecretKey();

    // "PROXY host:port" when requests must go through the manual proxy, else "DIRECT".
    static QString proxyRule();
    // A client that honours proxyRule(); owned by parent.
    static QNetworkAccessManager* createHttpClient(QObject* parent);

    // Forgets the loaded map so the next access reads the file again (tests only).
    static void resetForTesting();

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
    static void _ensureLoaded();
    static void _save();
};

} // namespace ks
