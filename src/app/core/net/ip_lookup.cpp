/*
 * Gathers the machine's addresses in three stages. start() lists the interface addresses at once,
 * then asks the echo service for the public address, and tries the fallback service once if that
 * request fails. It then asks the geolocation service where the public address is. Only one reply
 * is in flight at a time, held in _reply, and each completion handler ignores a reply that is no
 * longer the current one. Each stage emits changed, and finished comes once the chain ends,
 * whether or not a public address was found.
 */
#include "app/core/net/ip_lookup.h"

#include "app/core/log/ks_log.h"
#include "app/core/settings/settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace ks {

namespace {
const QString kPublic = QStringLiteral("公网IP");
} // namespace

// The network manager is a child, so it and its pending replies go with this object.
IpLookup::IpLookup(QObject* parent) : QObject(parent), _net(new QNetworkAccessManager(this)) {}

IpLookup::~IpLookup() {
    // Aborts a request still in flight so its finished handler never runs for a destroyed object.
    stop();
}

IpLookup::Endpoints IpLookup::fromSettings() {
    return {QUrl(KSSettings::svcIpLookupUrl()), QUrl(KSSettings::svcIpFallbackUrl()),
            KSSettings::svcIpGeoUrl()};
}

QString IpLookup::parseEcho(const QByteArray& body) {
    static const QRegularExpression dotted(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    const QString text = QString::fromUtf8(body);
    return dotted.match(text).hasMatch() ? text.trimmed() : QString();
}

IpLookup::Geo IpLookup::parseGeo(const QByteArray& body) {
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // Any other status, or a body that is not a JSON object, gives a Geo with every field empty.
    if (o.value(QLatin1String("status")).toString() != QLatin1String("success"))
        return {};
    // Strings are taken as they are, numbers become text, and anything else (a missing key
    // included) becomes "".
    auto text = [&o](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString()   ? v.toString()
               : v.isDouble() ? QString::number(v.toDouble())
                              : QString();
    };
    return {text("country"), text("regionName"), text("city"), text("isp")};
}

QList<IpLookup::Entry> IpLookup::localEntries() {
    QList<Entry> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress a = entry.ip();
            QString text = a.toString();
            if (a.isLoopback() || text.startsWith(QLatin1String("127")))
                continue;
            // Strips the scope suffix: "fe80::1%eth0" becomes "fe80::1".
            text.remove(QRegularExpression(QStringLiteral("%.*$"))); // the IPv6 scope
            Entry e;
            e.address = text;
            e.label = nic.humanReadableName();
            out.append(e);
        }
    return out;
}

void IpLookup::start(const Endpoints& endpoints) {
    // Cancels a lookup still running before the state is reset, so only one chain of requests is
    // live.
    stop();
    _endpoints = endpoints;
    _entries.clear();
    _offline = false;
    _loading = true;
    // The first changed shows an empty, loading list; the second shows the local addresses before
    // any network answer.
    emit changed();
    _entries = localEntries();
    emit changed();
    QNetworkReply* reply = _get(_endpoints.echo);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { _echoDone(reply, false); });
}

void IpLookup::stop() {
    if (_reply) {
        // Disconnecting before the abort matters: the abort emits finished, which would otherwise
        // reach _echoDone or _geoDone.
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    _loading = false;
}

QNetworkReply* IpLookup::_get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    // Each new request becomes the current one; the handler of an older reply sees the mismatch
    // and only disposes of it.
    _reply = _net->get(request);
    return _reply;
}

void IpLookup::_echoDone(QNetworkReply* reply, bool fallback) {
    reply->deleteLater();
    if (reply != _reply)
        return;
    _reply = nullptr;
    QString address;
    if (reply->error() != QNetworkReply::NoError) {
        KSLog::w(
            QStringLiteral("ip lookup%1: %2")
                .arg(fallback ? QStringLiteral(" (fallback)") : QString(), reply->errorString()));
        // A failure of the first service moves on to the fallback; if the fallback fails too, the
        // lookup is marked offline.
        if (!fallback) {
            QNetworkReply* next = _get(_endpoints.fallback);
            connect(next, &QNetworkReply::finished, this, [this, next] { _echoDone(next, true); });
            return;
        }
        _offline = true;
        _finish();
        return;
    }
    const QByteArray body = reply->readAll();
    // The fallback's answer is taken as it is, trimmed.
    address = fallback ? QString::fromUtf8(body).trimmed() : parseEcho(body);
    // An answer that is not an address ends the lookup with only the local entries, without
    // marking it offline.
    if (address.isEmpty()) {
        _finish();
        return;
    }
    Entry e;
    e.address = address;
    e.label = kPublic;
    e.isPublic = true;
    // Prepending puts the public entry first, where _geoDone looks for it.
    _entries.prepend(e);
    emit changed();
    // For an address A, the request goes to the configured geo string followed by "/A".
    QNetworkReply* geo = _get(QUrl(_endpoints.geo + QLatin1Char('/') + address));
    connect(geo, &QNetworkReply::finished, this, [this, geo] { _geoDone(geo); });
}

void IpLookup::_geoDone(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != _reply)
        return;
    _reply = nullptr;
    // A failed location request still finishes; the public entry then keeps its address without
    // place or provider.
    if (reply->error() != QNetworkReply::NoError) {
        KSLog::w(QStringLiteral("ip location: %1").arg(reply->errorString()));
    } else if (!_entries.isEmpty() && _entries.first().isPublic) {
        const Geo g = parseGeo(reply->readAll());
        Entry& e = _entries.first();
        e.country = g.country;
        e.region = g.region;
        e.city = g.city;
        e.isp = g.isp;
    }
    _finish();
}

void IpLookup::_finish() {
    // _loading drops before the signals, so listeners read the final state.
    _loading = false;
    emit changed();
    emit finished();
}

} // namespace ks
