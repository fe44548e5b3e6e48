/*
 * Fetches the configured city's current weather and hands it to the capsule as a render command. A
 * first refresh runs after a short delay, and after that _tick reschedules itself every period.
 * Each refresh goes refresh → fetchWeather → _findPlace → _get (geocoding) → parsePlace, then _get
 * (forecast) → parseWeather, and ends in an update command sent to the host and the refreshed
 * signal. The place found for a city is cached in _placeCity/_place, so later refreshes skip the
 * geocoding request until the city changes. Every path ends in a callback that runs on a later
 * event-loop turn, never inside the call itself, and a failure at any step turns into noWeather().
 * QPointer guards let callbacks that outlive the provider do nothing.
 */
#include "app/capsule/main/capsule_data_provider.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <optional>

// Debug-level messages for quiet outcomes (no city, non-200 status); real failures go to KSLog::w.
Q_LOGGING_CATEGORY(lcCapsuleData, "kestrova.capsule.data")

namespace ks {

namespace {

// A JSON member that must be an object when present; null counts as absent.
bool objectOrAbsent(const QJsonObject& parent, const char* key, QJsonObject* out, QString* error) {
    // Absent or null leaves `out` untouched and succeeds. So {"current": null} reads like an
    // answer with no current block, while {"current": 5} fails with "'current' is not an object".
    const QJsonValue v = parent.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isObject()) {
        *error = QStringLiteral("'%1' is not an object").arg(QLatin1String(key));
        return false;
    }
    *out = v.toObject();
    return true;
}

} // namespace

// A null `timers` falls back to the system source, so the refresh schedule can be driven by an
// injected source.
CapsuleDataProvider::CapsuleDataProvider(Translator translator, TimerSource* timers,
                                         QObject* parent)
    : QObject(parent), _translator(std::move(translator)),
      _timers(timers ? timers : TimerSource::system()) {}

CapsuleDataProvider::~CapsuleDataProvider() = default;

void CapsuleDataProvider::start(std::function<void()> firstRefreshDone) {
    if (_started) {
        if (firstRefreshDone)
            QTimer::singleShot(0, this, std::move(firstRefreshDone));
        return;
    }
    _started = true;
    // The periodic tick is armed only after the first refresh completes. The second refresh
    // therefore comes about 2000 ms + request time + 300000 ms after start.
    _timers->singleShot(kFirstRefreshDelayMs, this, [this, firstRefreshDone] {
        refresh([this, firstRefreshDone] {
            _timers->singleShot(kRefreshPeriodMs, this, [this] { _tick(); });
            if (firstRefreshDone)
                firstRefreshDone();
        });
    });
}

void CapsuleDataProvider::_tick() {
    // Scheduled before the refresh so the period does not drift by the request's duration.
    _timers->singleShot(kRefreshPeriodMs, this, [this] { _tick(); });
    refresh();
}

void CapsuleDataProvider::refresh(std::function<void()> done) {
    // The weather and send callbacks can fire after the provider is destroyed; `self` turns null
    // then.
    QPointer<CapsuleDataProvider> self(this);
    // The city the weather is fetched for, even if the setting changes meanwhile.
    const QString city = configuredCity();
    fetchWeather([self, done, city](const QVariantMap& weather) {
        if (!self)
            return;
        const QVariantMap command = updateCommand(city, weather);
        whenSettled(NativeWindow::sendCapsuleCommand(command),
                    [self, done, command](QFuture<void> f) {
                        // A failed send is only logged. The refreshed signal and `done` still
                        // follow, so start()'s first-refresh callback is never withheld by a host
                        // failure.
                        try {
                            throwIfFailed(f, QStringLiteral("sendCapsuleCommand"));
                        } catch (const std::exception& e) {
                            KSLog::w(QStringLiteral("CapsuleDataProvider: update not sent: ") +
                                     QString::fromUtf8(e.what()));
                        }
                        // If the provider died while the send was pending, neither the signal nor
                        // `done` runs.
                        if (!self)
                            return;
                        emit self->refreshed(command);
                        if (done)
                            done();
                    });
    });
}

void CapsuleDataProvider::fetchWeather(std::function<void(const QVariantMap&)> done) {
    const QString city = configuredCity();
    if (city.isEmpty()) {
        qCDebug(lcCapsuleData) << "no city set, so no weather";
        // Deferred so that `done` always runs after fetchWeather returns, as it does on the
        // network paths.
        QTimer::singleShot(0, this, [done] { done(noWeather()); });
        return;
    }
    QPointer<CapsuleDataProvider> self(this);
    _findPlace(city, [self, done](std::optional<Place> place) {
        if (!self)
            return;
        // A failed geocoding yields the same record as having no city at all.
        if (!place) {
            done(noWeather());
            return;
        }
        self->_get(QStringLiteral("weather"), weatherRequestUrl(*place),
                   [self, done](const QByteArray& body, const QString& error) {
                       if (!self)
                           return;
                       if (!error.isEmpty()) {
                           done(noWeather());
                           return;
                       }
                       QString why;
                       const QVariantMap weather = self->parseWeather(body, &why);
                       // parseWeather returns an empty map only on a failure, because a readable
                       // answer always carries both keys.
                       if (weather.isEmpty()) {
                           KSLog::w(
                               QStringLiteral("CapsuleDataProvider: weather answer unreadable: ") +
                               why);
                           done(noWeather());
                           return;
                       }
                       done(weather);
                   });
    });
}

void CapsuleDataProvider::_findPlace(const QString& city,
                                     std::function<void(std::optional<Place>)> found) {
    // The cache is used only for exactly the same trimmed string as the last successful lookup.
    // For example, "Paris" after "paris" triggers a new request.
    if (_place && _placeCity == city) {
        // The cached place is copied into the lambda, so a later lookup that replaces _place
        // cannot change this answer.
        QTimer::singleShot(0, this, [found, place = *_place] { found(place); });
        return;
    }
    QPointer<CapsuleDataProvider> self(this);
    _get(QStringLiteral("place"), geocodeRequestUrl(city),
         [self, city, found](const QByteArray& body, const QString& error) {
             // `found` runs even if the provider is gone; the caller's own `self` check handles
             // that case.
             if (!error.isEmpty()) {
                 found(std::nullopt);
                 return;
             }
             QString why;
             const std::optional<Place> place = parsePlace(body, &why);
             if (!place)
                 KSLog::w(QStringLiteral("CapsuleDataProvider: no place for the city: ") + why);
             // Only a place found is remembered: a failed lookup is tried again next time.
             else if (self) {
                 self->_placeCity = city;
                 self->_place = place;
             }
             found(place);
         });
}

void CapsuleDataProvider::_get(const QString& what, const QString& address, Answer answer) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The query is dropped from the logged address, and that is where the city is.
        const QString error = QStringLiteral("%1 address is not http(s): %2")
                                  .arg(what, url.toDisplayString(QUrl::RemoveQuery));
        KSLog::w(QStringLiteral("CapsuleDataProvider: ") + error);
        // The refusal reaches `answer` on the next turn, like a network failure would.
        QTimer::singleShot(0, this, [answer, error] { answer({}, error); });
        return;
    }
    if (!_http) {
        // Created on first use and parented to the provider, which owns and deletes it.
        _http = new QNetworkAccessManager(this);
        // The weather is fetched directly whatever proxy the user configured elsewhere.
        _http->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    QNetworkRequest request(url);
    // A server that stops sending data is abandoned after kRequestTimeoutMs instead of holding up
    // the refresh chain.
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = _http->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, what, answer] {
        // Deferred deletion, because the reply is still inside its own finished signal.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 with an error means no HTTP answer came (connection refused, timeout). An HTTP
        // error such as 404 has a status and falls to the next branch, which reports "status 404".
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            KSLog::w(QStringLiteral("CapsuleDataProvider: %1 request failed: %2")
                         .arg(what, reply->errorString()));
            answer({}, reply->errorString());
            return;
        }
        // Only 200 counts; any other status, including another 2xx, gives an empty body with a
        // reason.
        if (status != 200) {
            qCDebug(lcCapsuleData) << what << "answered with status" << status;
            answer({}, QStringLiteral("status %1").arg(status));
            return;
        }
        answer(reply->readAll(), QString());
    });
}

QString CapsuleDataProvider::configuredCity() {
    return KSSettings::weatherCity().trimmed();
}

QString CapsuleDataProvider::geocodeRequestUrl(const QString& city) {
    // The city is UTF-8 percent-encoded, so "São Paulo & Co" becomes "S%C3%A3o%20Paulo%20%26%20Co"
    // and cannot add query parameters. count=1 asks for a single match.
    return KSSettings::svcGeocodeUrl() + QStringLiteral("?name=") +
           QString::fromLatin1(QUrl::toPercentEncoding(city)) +
           QStringLiteral("&count=1&format=json");
}

QString CapsuleDataProvider::weatherRequestUrl(const Place& place) {
    // Coordinates go out with four decimals, for example latitude 52.52437 becomes "52.5244".
    return KSSettings::svcWeatherUrl() + QStringLiteral("?latitude=") +
           QString::number(place.latitude, 'f', 4) + QStringLiteral("&longitude=") +
           QString::number(place.longitude, 'f', 4) +
           QStringLiteral("&current=temperature_2m,relative_humidity_2m,weather_code"
                          "&daily=temperature_2m_max,temperature_2m_min&timezone=auto");
}

std::optional<CapsuleDataProvider::Place> CapsuleDataProvider::parsePlace(const QByteArray& body,
                                                                          QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not an object");
        return std::nullopt;
    }
    const QJsonValue results = doc.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty()) {
        *error = QStringLiteral("no place by that name");
        return std::nullopt;
    }
    // A first entry that is not an object becomes an empty object; its missing latitude then fails
    // the check below.
    const QJsonObject first = results.toArray().first().toObject();
    const QJsonValue latitude = first.value(QLatin1String("latitude"));
    const QJsonValue longitude = first.value(QLatin1String("longitude"));
    // Non-numbers and out-of-range values are refused, for example latitude 91 or longitude -181.
    if (!latitude.isDouble() || !longitude.isDouble() || std::abs(latitude.toDouble()) > 90 ||
        std::abs(longitude.toDouble()) > 180) {
        *error = QStringLiteral("the place has no latitude and longitude");
        return std::nullopt;
    }
    return Place{latitude.toDouble(), longitude.toDouble()};
}

QString CapsuleDataProvider::weatherKeyForCode(int code) {
    // Any code not listed here, 0 included, falls to the default and is described as clear.
    switch (code) {
    case 1:
        return QStringLiteral("weatherPartlyCloudy");
    case 2:
        return QStringLiteral("weatherCloudy");
    case 3:
        return QStringLiteral("weatherOvercast");
    case 45:
        return QStringLiteral("weatherFog");
    case 48:
        return QStringLiteral("weatherRime");
    case 51:
    case 53:
    case 55:
        return QStringLiteral("weatherDrizzle");
    case 61:
        return QStringLiteral("weatherLightRain");
    case 63:
        return QStringLiteral("weatherModerateRain");
    case 65:
        return QStringLiteral("weatherHeavyRain");
    case 71:
        return QStringLiteral("weatherLightSnow");
    case 73:
        return QStringLiteral("weatherModerateSnow");
    case 75:
        return QStringLiteral("weatherHeavySnow");
    case 80:
    case 81:
        return QStringLiteral("weatherShowers");
    case 82:
        return QStringLiteral("weatherHeavyShowers");
    case 95:
        return QStringLiteral("weatherThunderstorm");
    case 96:
    case 99:
        return QStringLiteral("weatherThunderstormHail");
    default:
        return QStringLiteral("weatherClear");
    }
}

QVariantMap CapsuleDataProvider::parseWeather(const QByteArray& body, QString* error) const {
    // A stateless strict decoder runs over the whole body only to learn whether it is valid UTF-8;
    // the decoded text is thrown away.
    QStringDecoder strict(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    (void)QString(strict(body));
    if (strict.hasError()) {
        *error = QStringLiteral("body is not UTF-8");
        return {};
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not an object");
        return {};
    }
    QJsonObject current;
    // Even so, a "daily" that is present but not an object rejects the whole answer.
    QJsonObject daily; // read for its type only: the overview shows no forecast
    if (!objectOrAbsent(doc.object(), "current", &current, error) ||
        !objectOrAbsent(doc.object(), "daily", &daily, error))
        return {};

    // What the answer leaves out stays unknown rather than being made up.
    std::optional<int> code;
    const QJsonValue codeValue = current.value(QLatin1String("weather_code"));
    if (!codeValue.isUndefined() && !codeValue.isNull()) {
        // NaN is the fallback for a non-number, so strings and booleans fail the check below.
        const double c = codeValue.toDouble(std::nan(""));
        // The value must be integral and within ±1e6 so the int conversion stays in range. For
        // example, 3.0 gives 3, while 3.5 or 2e6 rejects the answer.
        if (!codeValue.isDouble() || c != std::trunc(c) || std::abs(c) > 1e6) {
            *error = QStringLiteral("weather_code is not an integer");
            return {};
        }
        code = int(c);
    }
    QString temperature = QString::fromLatin1(kNoTemperature);
    const QJsonValue tempValue = current.value(QLatin1String("temperature_2m"));
    if (!tempValue.isUndefined() && !tempValue.isNull()) {
        const double t = tempValue.toDouble(std::nan(""));
        // Infinite and huge values are refused. Rounding is half away from zero: 21.6 becomes
        // "22", -2.5 becomes "-3", and -0.4 becomes "0".
        if (!tempValue.isDouble() || !std::isfinite(t) || std::abs(t) > 1e6) {
            *error = QStringLiteral("temperature_2m is not a number");
            return {};
        }
        temperature = QString::number(std::lround(t));
    }
    // A missing code leaves desc empty, and a missing temperature leaves "--"; either can be
    // missing while the other is present.
    return {{QStringLiteral("temp"), temperature},
            {QStringLiteral("desc"), code ? _text(weatherKeyForCode(*code)) : QString()}};
}

QVariantMap CapsuleDataProvider::noWeather() {
    // Replaces whatever the capsule showed before: an old reading must not pass for today's.
    return {{QStringLiteral("temp"), QString::fromLatin1(kNoTemperature)},
            {QStringLiteral("desc"), QString()}};
}

QVariantMap CapsuleDataProvider::updateCommand(const QString& city, const QVariantMap& weather) {
    // The weather map is nested whole under "weather", next to the city it was fetched for.
    return {{QStringLiteral("cmd"), QStringLiteral("render")},
            {QStringLiteral("type"), QStringLiteral("update")},
            {QStringLiteral("city"), city},
            {QStringLiteral("weather"), weather}};
}

QString CapsuleDataProvider::_text(const QString& key) const {
    // The translator gets the key with no arguments.
    if (_translator)
        return _translator(key, {});
    // Without a translator every description is "Clear".
    return S::english().weatherClear();
}

} // namespace ks
