/*
 * Keeps the raw items of three backend lists and reshapes them into the maps the pages draw each
 * time a list property is read. load picks a list from a page name, and _load asks the backend
 * through the injected rpc and stores the items from the reply; a single changed signal covers
 * every property. Each action finds its item by the row index the page passed and sends its own
 * rpc. It then reloads the affected list, or fills the open workflow from the reply.
 */
#include "launcher_lists.h"

#include "app/core/log/ks_log.h"
#include "app/l10n/launcher_settings_texts.h"

#include <QPointer>

namespace ks {

using mini::stext;

namespace {

// Indexed by List, so the order must stay Skills, Pipelines, Automation.
const char* const kMethods[] = {"skill.list", "pipeline.list", "workflow.list"};

// Only a real boolean true counts; a string "true" or the number 1 does not.
bool isTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Numbers become text with up to six significant digits (12.3456789 gives "12.3457"), and strings
// pass as they are. Any other type, or a missing key, gives an empty string.
QString textOf(const QVariantMap& item, const char* key) {
    const QVariant v = item.value(QLatin1String(key));
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong)
        return QString::number(v.toDouble(), 'g', 6);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The first key with non-empty text wins, so an item with an empty name falls back to its id; with
// none, the localised unnamed text is used.
QString firstText(const QVariantMap& item, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString value = textOf(item, key);
        if (!value.isEmpty())
            return value;
    }
    return stext("unnamed");
}

} // namespace

LauncherLists::LauncherLists(Rpc rpc, Notify notify, QObject* parent)
    : QObject(parent), _rpc(std::move(rpc)), _notify(std::move(notify)) {}

QVariantMap LauncherLists::texts() const {
    return mini::settingsTexts();
}

QVariantList LauncherLists::skills() const {
    QVariantList out;
    for (const QVariant& v : _items[Skills]) {
        const QVariantMap item = v.toMap();
        const QVariant enabled = item.value(QStringLiteral("enabled"));
        // Only a boolean enabled field makes a skill switchable; without one the skill shows as
        // enabled.
        out.append(
            QVariantMap{{"title", firstText(item, {"name", "id"})},
                        {"description", textOf(item, "description")},
                        {"toggleable", enabled.typeId() == QMetaType::Bool},
                        {"enabled", enabled.typeId() != QMetaType::Bool || enabled.toBool()}});
    }
    return out;
}

QVariantList LauncherLists::pipelines() const {
    QVariantList out;
    for (const QVariant& v : _items[Pipelines]) {
        const QVariantMap item = v.toMap();
        const QString status = textOf(item, "status");
        const QString duration = textOf(item, "duration");
        const QString error = textOf(item, "error");
        // Uses the same dag_id-then-id rule as rerunPipeline, so canRerun is true exactly when a
        // rerun would be sent.
        QString id = textOf(item, "dag_id");
        if (id.isEmpty())
            id = textOf(item, "id");
        // Any status other than success or failed, empty included, is shown as other.
        out.append(QVariantMap{
            {"title", firstText(item, {"dag_id", "name", "id"})},
            {"status", status == QLatin1String("success")  ? QStringLiteral("success")
                       : status == QLatin1String("failed") ? QStringLiteral("failed")
                                                           : QStringLiteral("other")},
            {"duration", duration.isEmpty()
                             ? QString()
                             : stext("durationPrefix") + duration + stext("durationSuffix")},
            {"error", error.isEmpty() ? QString() : stext("errorPrefix") + error},
            {"canRerun", !id.isEmpty()},
            // A template is saved already; a run's plan can become one.
            {"canSave", item.value(QStringLiteral("steps")).typeId() == QMetaType::QVariantList &&
                            textOf(item, "kind") == QLatin1String("dag")}});
    }
    return out;
}

QVariantList LauncherLists::automation() const {
    QVariantList out;
    for (const QVariant& v : _items[Automation]) {
        const QVariantMap item = v.toMap();
        const QString schedule = textOf(item, "schedule");
        const QVariant steps = item.value(QStringLiteral("step_count"));
        // The schedule is preferred. The step count is shown only when there is no schedule, and
        // an item with neither gets an empty line.
        QString line;
        if (!schedule.isEmpty())
            line = stext("schedulePrefix") + QStringLiteral(": ") + schedule;
        else if (steps.isValid())
            line = stext("stepCount").arg(steps.toInt());
        out.append(QVariantMap{{"title", firstText(item, {"name", "id"})},
                               {"active", textOf(item, "status") == QLatin1String("active")},
                               {"line", line},
                               {"id", textOf(item, "id")}});
    }
    return out;
}

void LauncherLists::load(const QString& page) {
    // Any other page name loads nothing.
    if (page == QLatin1String("entrySkills"))
        _load(Skills);
    else if (page == QLatin1String("entryPipeline"))
        _load(Pipelines);
    else if (page == QLatin1String("entryAutomation"))
        _load(Automation);
}

void LauncherLists::_load(List list) {
    // The flag is raised and announced before the call, so the page can show loading while it
    // waits.
    _loading[list] = true;
    emit changed();
    QPointer<LauncherLists> self(this);
    const QString method = QLatin1String(kMethods[list]);
    // The method name doubles as the error title.
    _rpc(method, {}, method, [self, list](const std::optional<QVariantMap>& resp) {
        // The guard drops any reply that arrives after the lists object is destroyed.
        if (!self)
            return;
        self->_loading[list] = false;
        const QVariant items = resp ? resp->value(QStringLiteral("items")) : QVariant();
        // Items are replaced only by a list, with each element converted to a map and a non-map
        // element becoming an empty map. A reply without a list is logged and a failed call
        // (nullopt) is not; both keep the items shown before.
        if (items.typeId() == QMetaType::QVariantList) {
            QVariantList maps;
            for (const QVariant& v : items.toList())
                maps.append(v.toMap());
            self->_items[list] = maps;
        } else if (resp) {
            KSLog::w(QStringLiteral("launcher list: %1 answered without items")
                         .arg(QLatin1String(kMethods[list])));
        }
        emit self->changed();
    });
}

QVariantMap LauncherLists::_item(List list, int index) const {
    // An out-of-range index gives an empty map, which has no id or enabled field, so the actions
    // below do nothing for it.
    return index >= 0 && index < _items[list].size() ? _items[list].at(index).toMap()
                                                     : QVariantMap();
}

void LauncherLists::toggleSkill(int index) {
    const QVariantMap item = _item(Skills, index);
    const QVariant enabled = item.value(QStringLiteral("enabled"));
    // A skill without a boolean enabled field has no switch to flip.
    if (item.isEmpty() || enabled.typeId() != QMetaType::Bool)
        return;
    const QString name = firstText(item, {"name", "id"});
    QPointer<LauncherLists> self(this);
    // Sends the opposite of the current state, then reloads the skills whatever the answer, so the
    // switch shows the backend's state.
    _rpc(QStringLiteral("skill.toggle"), {{"name", name}, {"enabled", !enabled.toBool()}},
         QStringLiteral("skill.toggle"), [self](const std::optional<QVariantMap>&) {
             if (self)
                 self->_load(Skills);
         });
}

void LauncherLists::rerunPipeline(int index) {
    const QVariantMap item = _item(Pipelines, index);
    QString id = textOf(item, "dag_id");
    if (id.isEmpty())
        id = textOf(item, "id");
    if (id.isEmpty())
        return;
    QPointer<LauncherLists> self(this);
    _rpc(QStringLiteral("pipeline.rerun"), {{"dag_id", id}}, stext("rerunTitle"),
         [self](const std::optional<QVariantMap>&) {
             if (self)
                 self->_load(Pipelines);
         });
}

void LauncherLists::saveAsTemplate(int index) {
    const QVariantMap item = _item(Pipelines, index);
    const QVariant steps = item.value(QStringLiteral("steps"));
    if (steps.typeId() != QMetaType::QVariantList)
        return;
    // The template is named by name, else dag_id, else id, and the same name goes inside the dag
    // map with the steps unchanged.
    const QString name = firstText(item, {"name", "dag_id", "id"});
    QPointer<LauncherLists> self(this);
    _rpc(QStringLiteral("pipeline.save_template"),
         {{"name", name}, {"dag", QVariantMap{{"name", name}, {"steps", steps}}}},
         stext("saveAsTemplate"), [self](const std::optional<QVariantMap>& resp) {
             if (!self)
                 return;
             // The note appears only when the ok field is boolean true; the list is reloaded in
             // every case.
             if (resp && isTrue(resp->value(QStringLiteral("ok"))) && self->_notify)
                 self->_notify(stext("savedAsTemplate"));
             self->_load(Pipelines);
         });
}

void LauncherLists::openWorkflowAt(int index) {
    const QString id = textOf(_item(Automation, index), "id");
    if (id.isEmpty())
        return;
    QPointer<LauncherLists> self(this);
    // A failed call leaves any workflow that is already open as it was.
    _rpc(QStringLiteral("workflow.get"), {{"workflow_id", id}}, stext("wfOpen"),
         [self, id](const std::optional<QVariantMap>& resp) {
             if (!self || !resp)
                 return;
             const QVariantMap workflow = resp->value(QStringLiteral("workflow")).toMap();
             QStringList steps;
             for (const QVariant& v : workflow.value(QStringLiteral("steps")).toList()) {
                 const QVariantMap step = v.toMap();
                 // Taking the first non-empty field means a step without a description still gets
                 // a readable label.
                 steps.append(firstText(step, {"description", "name", "action", "type", "id"}));
             }
             // The id kept comes from the list row, not from the reply, which is what
             // deleteWorkflow compares against.
             self->_open = {
                 {"id", id}, {"name", firstText(workflow, {"name", "id"})}, {"steps", steps}};
             emit self->changed();
         });
}

void LauncherLists::closeWorkflow() {
    _open.clear();
    emit changed();
}

void LauncherLists::playWorkflow(int index) {
    const QString id = textOf(_item(Automation, index), "id");
    if (id.isEmpty())
        return;
    QPointer<LauncherLists> self(this);
    _rpc(QStringLiteral("workflow.play"), {{"workflow_id", id}}, stext("wfPlay"),
         [self](const std::optional<QVariantMap>& resp) {
             // Playing changes no list, so nothing is reloaded; only an ok reply shows the note.
             if (self && resp && isTrue(resp->value(QStringLiteral("ok"))) && self->_notify)
                 self->_notify(stext("wfPlay"));
         });
}

void LauncherLists::deleteWorkflow(int index) {
    const QString id = textOf(_item(Automation, index), "id");
    if (id.isEmpty())
        return;
    QPointer<LauncherLists> self(this);
    _rpc(QStringLiteral("workflow.delete"), {{"workflow_id", id}}, stext("wfDelete"),
         [self, id](const std::optional<QVariantMap>&) {
             if (!self)
                 return;
             // Deleting the workflow that is open also closes it, before the list reloads.
             if (self->_open.value(QStringLiteral("id")).toString() == id)
                 self->_open.clear();
             self->_load(Automation);
         });
}

} // namespace ks
