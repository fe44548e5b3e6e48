#pragma once

#include "app/core/net/ip_lookup.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace ks {

class CopyFeedback;

// The address lookup screen: looks up on open and on "刷新"; a click on an address copies it.
class IpQueryTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString copiedAddress READ copiedAddress NOTIFY copiedChanged)
public:
    static constexpr int kCopiedMs = 1000;

    // Looks up at once; the second form against other endpoints than the settings' (tests).
    IpQueryTool(const ToolScreenContext& context, QObject* parent = nullptr);
    IpQueryTool(const ToolScreenContext& context, const IpLookup::Endpoints& endpoints,
                QObject* parent = nullptr);

    QVariantMap texts() const;
    bool loading() const { return _lookup.loading(); }
    QVariantList entries() const;
    // "未检测到网络接口" when nothing was found, the no-network sentence when the public
    // address could not be reached, else empty.
    QString notice() const;
    QString copiedAddress() const { return _copied; }
    const IpLookup& lookup() const { return _lookup; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void copy(const QString& address);
    Q_INVOKABLE void leave();

signals:
    void changed();
    void copiedChanged();
    void finished();

private:
    ToolScreenContext _context;
    IpLookup::Endpoints _endpoints;
    IpLookup _lookup;
    QString _copied;
    int _copies = 0;
    bool _left = false;
};

} // namespace ks
