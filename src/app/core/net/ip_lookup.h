#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace ks {

// The address lookup: this machine's interface addresses, its public address from an echo
// service (a fallback service when the first cannot be reached) and where that address is.
class IpLookup : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString address;
        QString label; // interface name, or "公网IP"
        QString country;
        QString region;
        QString city;
        QString isp;
        bool isPublic = false;
    };
    struct Endpoints {
        QUrl echo;
        QUrl fallback;
        QString geo; // "/" + address is appended
    };
    struct Geo {
        QString country;
        QString region;
        QString city;
        QString isp;
    };
    static constexpr int kTimeoutMs = 5000;

    explicit IpLookup(QObject* parent = nullptr);
    ~IpLookup() override;

    static Endpoints fromSettings();
    // The echo service's answer: the address when the body is a dotted IPv4 address, else "".
    static QString parseEcho(const QByteArray& body);
    // The geolocation answer: its members when `status` is "success", else nothing.
    static Geo parseGeo(const QByteArray& body);
    // Addresses of the interfaces, without loopback ones and those starting with "127".
    static QList<Entry> localEntries();

    void start(const Endpoints& endpoints);
    void stop();

    bool loading() const { return _loading; }
    const QList<Entry>& entries() const { return _entries; }
    // True when neither echo service could be reached (no network).
    bool offline() const { return _offline; }

signals:
    void changed();
    void finished();

private:
    QNetworkReply* _get(const QUrl& url);
    void _echoDone(QNetworkReply* reply, bool fallback);
    void _geoDone(QNetworkReply* reply);
    void _finish();

    Endpoints _endpoints;
    QNetworkAccessManager* _net;
    QPointer<QNetworkReply> _reply;
    QList<Entry> _entries;
    bool _loading = false;
    bool _offline = false;
};

} // namespace ks
