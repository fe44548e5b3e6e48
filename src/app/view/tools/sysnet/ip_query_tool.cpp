/*
 * Turns an IP lookup into what the screen shows. It relays the lookup's change and finish signals,
 * maps each entry to a map, and derives a notice from the lookup's state. A copied address is set
 * on copy and clears itself kCopiedMs later.
 */
#include "ip_query_tool.h"

#include "app/core/timer_source.h"
#include "sysnet_texts.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ks {

IpQueryTool::IpQueryTool(const ToolScreenContext& context, QObject* parent)
    : IpQueryTool(context, IpLookup::fromSettings(), parent) {}

IpQueryTool::IpQueryTool(const ToolScreenContext& context, const IpLookup::Endpoints& endpoints,
                         QObject* parent)
    : QObject(parent), _context(context), _endpoints(endpoints) {
    connect(&_lookup, &IpLookup::changed, this, &IpQueryTool::changed);
    connect(&_lookup, &IpLookup::finished, this, &IpQueryTool::finished);
    refresh();
}

QVariantMap IpQueryTool::texts() const {
    return sysnet::texts();
}

QVariantList IpQueryTool::entries() const {
    QVariantList out;
    for (const IpLookup::Entry& e : _lookup.entries())
        out.append(QVariantMap{{"address", e.address},
                               {"label", e.label},
                               {"isPublic", e.isPublic},
                               {"country", e.country},
                               {"region", e.region},
                               {"city", e.city},
                               {"isp", e.isp}});
    return out;
}

QString IpQueryTool::notice() const {
    if (_lookup.loading())
        return {};
    if (_lookup.offline())
        return sysnet::ipNoNetwork();
    if (_lookup.entries().isEmpty())
        return sysnet::ipNone();
    return {};
}

void IpQueryTool::refresh() {
    // After leave() refresh is ignored, so a late click cannot start the stopped lookup again.
    if (!_left)
        _lookup.start(_endpoints);
}

void IpQueryTool::copy(const QString& address) {
    if (address.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(address);
    _copied = address;
    // Each copy bumps _copies and a timer clears only if no later copy came. For example, copies
    // at 0 ms and 600 ms clear once, at 1600 ms.
    const int copy = ++_copies;
    emit copiedChanged();
    _context.timers.singleShot(kCopiedMs, this, [this, copy] {
        if (copy != _copies)
            return;
        _copied.clear();
        emit copiedChanged();
    });
}

void IpQueryTool::leave() {
    _left = true;
    _lookup.stop();
}

} // namespace ks
