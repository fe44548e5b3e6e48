#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ks {

class TimerSource;

// Feeds the capsule's overview with the city the user chose (setting weather_city) and its
// current weather: a first refresh two seconds after start, then one every five minutes, each
// sent to the capsule process as one "update" command through the host. The city's place is
// looked up once by name at the geocoding service (svc_geocode_url), then the forecast
// service (svc_weather_url) is asked for that place. No failure stops the cycle: without a
// city, or when a lookup fails, the record carries no weather, so the capsule shows none
// instead of a made-up one.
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

    // Where a city is, as the geocoding service placed it.
    struct Place {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Place&) const = default;
    };

    // Without a translator every weather description is "Clear".
    explicit CapsuleDataProvider(Translator translator = {}, TimerSource* timers = nullptr,
                                 QObject* parent = nullptr);
    ~CapsuleDataProvider() override;

    // Begins the periodic refresh; `firstRefreshDone` runs once the first refresh has been
    // attempted. A second call only runs its callback (on the next event-loop turn).
    void start(std::function<void()> firstRefreshDone = {});
    bool isStarted() const { return _started; }

    // One refresh: fetch the weather, then send the update; `done` runs after the send.
    void refresh(std::function<void()> done = {});
    // Fetches the weather record {temp, desc} of the configured city; never fails (noWeather()
    // instead).
    void fetchWeather(std::function<void(const QVariantMap&)> done);

    // The city the user chose, trimmed; empty when none is set.
    static QString configuredCity();
    // The request addresses at the configured services. The city goes in as one query value
    // whatever it contains.
    static QString geocodeRequestUrl(const QString& city);
    static QString weatherRequestUrl(const Place& place);
    // The first place of a geocoding answer; nothing when it names none (the reason in
    // `error`).
    static std::optional<Place> parsePlace(const QByteArray& body, QString* error);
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
    using Answer = std::function<void(const QByteArray& body, const QString& error)>;
    QString _text(const QString& key) const;
    void _tick();
    // GET `address`; `answer` gets the body of a 200 answer, or why there is none.
    void _get(const QString& what, const QString& address, Answer answer);
    void _findPlace(const QString& city, std::function<void(std::optional<Place>)> found);

    Translator _translator;
    TimerSource* _timers;
    QNetworkAccessManager* _http = nullptr;
    bool _started = false;
    // The last city looked up and where it is; asked again only when the city changes.
    QString _placeCity;
    std::optional<Place> _place;
};

} // namespace ks
