#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ks {

class TimerSource;

// Feeds the capsule's overview with the city and the current weather: a first refresh two
// seconds after start, then one every five minutes, each sent to the capsule process as one
// "update" command through the host. No failure stops the cycle: a failed fetch sends a record
// without weather, so the capsule shows none instead of a made-up one.
class CapsuleDataProvider : public QObject {
    Q_OBJECT
public:
    // key, arguments -> text: the launcher's weather texts.
    using Translator = std::function<QString(const QString& key, const QStringList& args)>;

    static constexpr int kFirstRefreshDelayMs = 2000;
    static constexpr int kRefreshPeriodMs = 300 * 1000;
    // The forecast service is outside our control: a request that hangs must not hold up
    // start-up, which waits for the first refresh.
    static constexpr int kRequestTimeoutMs = 8000;
    static constexpr double kLatitude = 39.9042;
    static constexpr double kLongitude = 116.4074;

    // Without a translator the city is "Beijing" and every description "Clear".
    explicit CapsuleDataProvider(Translator translator = {}, TimerSource* timers = nullptr,
                                 QObject* parent = nullptr);
    ~CapsuleDataProvider() override;

    // Begins the periodic refresh; `firstRefreshDone` runs once the first refresh has been
    // attempted. A second call only runs its callback (on the next event-loop turn).
    void start(std::function<void()> firstRefreshDone = {});
    bool isStarted() const { return _started; }

    // One refresh: fetch the weather, then send the update; `done` runs after the send.
    void refresh(std::function<void()> done = {});
    // Fetches the weather record {temp, desc}; never fails (noWeather() instead).
    void fetchWeather(std::function<void(const QVariantMap&)> done);

    // The full request address for the configured service.
    static QString weatherRequestUrl();
    // The translator key that describes a WMO weather code.
    static QString weatherKeyForCode(int code);
    // {temp, desc} from a 200 answer's body; an empty map when it cannot be read (the reason
    // in `error`).
    QVariantMap parseWeather(const QByteArray& body, QString* error) const;
    // What is sent when the weather cannot be had: no temperature, no description.
    static QVariantMap noWeather();
    // The temperature text of a record without one (the capsule shows none).
    static constexpr const char* kNoTemperature = "--";
    static QVariantMap updateCommand(const QString& city, const QVariantMap& weather);

signals:
    // Emitted after each refresh's update has been handed to the host.
    void refreshed(const QVariantMap& command);

private:
    QString _text(const QString& key) const;
    void _tick();

    Translator _translator;
    TimerSource* _timers;
    QNetworkAccessManager* _http = nullptr;
    bool _started = false;
};

} // namespace ks
