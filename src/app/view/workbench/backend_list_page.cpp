/*
 * Shows one of three backend lists, pipelines, skills or devices, chosen by Kind, which picks both
 * the RPC method and the prefix of every text key. ensureLoaded fetches the list once. Each reply
 * clears the waiting flag, passes a failure to the optional flash callback, replaces the items
 * only when the reply is a success with an items list, and emits changed. card turns each raw item
 * into the map the view draws, filling defaults for missing fields. Toggling a skill sends the
 * change and then reloads the whole list, whatever the reply.
 */
#include "backend_list_page.h"

#include "app/core/backend/backend_client.h"

#include <QPointer>

namespace ks {

namespace {

// Returns the first key whose value is present and not null, as text, so an empty-string name
// still wins over id; e.g. {name: null, id: "a1"} with keys name, id gives "a1".
QString firstText(const QVariantMap& item, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QVariant v = item.value(QLatin1String(key));
        if (v.isValid() && !v.isNull())
            return v.toString();
    }
    return {};
}

// A list's reason for failing, when the backend said it failed.
QString failure(const QVariantMap& response) {
    // A reply fails only with an error key or ok equal to false; a map error gives its message,
    // otherwise the error's text, so {ok:false} alone yields an empty reason that callers treat as
    // no failure.
    if (!response.contains(QStringLiteral("error")) &&
        response.value(QStringLiteral("ok")) != QVariant(false))
        return {};
    const QVariant error = response.value(QStringLiteral("error"));
    if (error.typeId() == QMetaType::QVariantMap)
        return error.toMap().value(QStringLiteral("message")).toString();
    return error.toString();
}

} // namespace

BackendListPage::BackendListPage(Kind kind, BackendClient& backend, WorkbenchTexts texts,
                                 Flash flash, QObject* parent)
    : QObject(parent), _kind(kind), _backend(backend), _texts(texts), _flash(std::move(flash)) {}

// The Devices case, and any value outside the enum, fall through to devices.
QString BackendListPage::kind() const {
    switch (_kind) {
    case Kind::Pipelines:
        return QStringLiteral("pipelines");
    case Kind::Skills:
        return QStringLiteral("skills");
    case Kind::Devices:
        break;
    }
    return QStringLiteral("devices");
}

QString BackendListPage::method() const {
    switch (_kind) {
    case Kind::Pipelines:
        return QStringLiteral("pipeline.list");
    case Kind::Skills:
        return QStringLiteral("skill.list");
    case Kind::Devices:
        break;
    }
    return QStringLiteral("app.list_devices");
}

// Keys are the kind plus a suffix, e.g. pipelinesHeading.
QString BackendListPage::heading() const {
    return _texts.text(kind() + QStringLiteral("Heading"));
}
QString BackendListPage::section() const {
    return _texts.text(kind() + QStringLiteral("Section"));
}
QString BackendListPage::emptyTitle() const {
    return _texts.text(kind() + QStringLiteral("EmptyTitle"));
}
QString BackendListPage::emptyText() const {
    return _texts.text(kind() + QStringLiteral("EmptyText"));
}

// Having items beats loading, so a reload keeps showing the old list; with no items it is loading
// while a request is out, else empty.
QString BackendListPage::state() const {
    if (!_items.isEmpty())
        return QStringLiteral("filled");
    return _waiting ? QStringLiteral("loading") : QStringLiteral("empty");
}

QVariantList BackendListPage::cards() const {
    QVariantList out;
    for (const QVariant& item : _items)
        out << card(_kind, item.toMap(), _texts);
    return out;
}

// Builds the view's map for one item of the given kind; the name comes from the first set field
// among the kind's keys.
QVariantMap BackendListPage::card(Kind kind, const QVariantMap& item, const WorkbenchTexts& texts) {
    QVariantMap c;
    const QString description = item.value(QStringLiteral("description")).toString();
    c.insert(QStringLiteral("description"), description);
    switch (kind) {
    case Kind::Pipelines: {
        c.insert(QStringLiteral("name"), firstText(item, {"name", "id"}));
        int n = 0;
        // step_count wins over a steps list; a badge is shown only for a positive count, e.g. 4
        // steps give the steps text with "4".
        if (item.contains(QStringLiteral("step_count")))
            n = item.value(QStringLiteral("step_count")).toInt();
        else if (item.value(QStringLiteral("steps")).typeId() == QMetaType::QVariantList)
            n = int(item.value(QStringLiteral("steps")).toList().size());
        c.insert(QStringLiteral("badge"),
                 n > 0 ? texts.text(QStringLiteral("steps"), QString::number(n)) : QString());
        break;
    }
    case Kind::Skills: {
        c.insert(QStringLiteral("name"), firstText(item, {"name", "id"}));
        const QVariant enabled = item.value(QStringLiteral("enabled"));
        // A missing or null enabled value counts as enabled.
        c.insert(QStringLiteral("enabled"),
                 enabled.isValid() && !enabled.isNull() ? enabled.toBool() : true);
        break;
    }
    case Kind::Devices: {
        c.insert(QStringLiteral("name"), firstText(item, {"name", "id", "device_id"}));
        const QVariant status = item.value(QStringLiteral("status"));
        // A missing or null status counts as online, and connected counts as online too; android
        // is set when os contains it in any letter case.
        const QString s =
            status.isValid() && !status.isNull() ? status.toString() : QStringLiteral("online");
        c.insert(QStringLiteral("online"),
                 s == QLatin1String("online") || s == QLatin1String("connected"));
        const QString os = item.value(QStringLiteral("os")).toString();
        c.insert(QStringLiteral("android"),
                 os.contains(QLatin1String("android"), Qt::CaseInsensitive));
        c.insert(QStringLiteral("model"), item.value(QStringLiteral("model")).toString());
        c.insert(QStringLiteral("os"), os);
        break;
    }
    }
    return c;
}

void BackendListPage::ensureLoaded() {
    if (_loaded)
        return;
    _loaded = true;
    _load();
}

void BackendListPage::_load() {
    // waiting is set and announced first, so the view shows loading while it has no items.
    _waiting = true;
    emit changed();
    _backend.callRpc(method(), {}, {}, this, [this](const std::optional<QVariantMap>& response) {
        _waiting = false;
        // An empty optional only clears waiting, leaving items and note as they were.
        if (response) {
            const QString reason = failure(*response);
            if (!reason.isEmpty() && _flash)
                _flash(reason);
            const QVariant items = response->value(QStringLiteral("items"));
            // A failure or a reply without an items list keeps the previous items.
            if (reason.isEmpty() && items.typeId() == QMetaType::QVariantList) {
                _items.clear();
                for (const QVariant& item : items.toList())
                    if (item.typeId() == QMetaType::QVariantMap)
                        _items << item;
            }
            // note holds the reply's reason text only while there are no items.
            _note =
                _items.isEmpty() ? response->value(QStringLiteral("reason")).toString() : QString();
        }
        emit changed();
    });
}

void BackendListPage::toggleSkill(int index, bool enabled) {
    // Only for the skills list and a valid row; the row's name, or its id, names the skill, and a
    // row with neither is ignored.
    if (_kind != Kind::Skills || index < 0 || index >= _items.size())
        return;
    const QString name = firstText(_items.at(index).toMap(), {"name", "id"});
    if (name.isEmpty())
        return;
    const QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("enabled"), enabled}};
    _backend.callRpc(QStringLiteral("skill.toggle"), params, {}, this,
                     [this](const std::optional<QVariantMap>& response) {
                         if (response) {
                             const QString reason = failure(*response);
                             if (!reason.isEmpty() && _flash)
                                 _flash(reason);
                         }
                         // Whatever happened, the list shows the backend's state.
                         _loaded = false;
                         ensureLoaded();
                     });
}

} // namespace ks
