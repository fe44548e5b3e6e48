/*
 * Holds a linear workflow being composed in the launcher: an ordered list of tool keys, a name and
 * a status message. stepRows and menu present it, and addStep, the move methods and removeStep
 * edit it. Tool labels, icons and colors come from the catalogue callback, which is called again
 * on every read. save sends the steps as a chain of nodes through the rpc callback and handles the
 * answer asynchronously; each state change emits changed.
 */
#include "launcher_workflow.h"

#include "app/l10n/launcher_settings_texts.h"
#include "mini_dynamic_tools.h"
#include "mini_tool_views.h"

#include <QPointer>

namespace ks {

using mini::stext;
using mini::ToolRecord;

namespace {

// The name text when the table has one, else the description text, else the description
// itself, else the key.
QString labelOf(const ToolRecord& r) {
    // An explicit title wins over every lookup.
    if (!r.title.isEmpty())
        return r.title;
    const QString name = mini::l10n(r.nameKey);
    // mini::l10n returning the key itself is taken as having no entry.
    if (name != r.nameKey)
        return name;
    if (!r.descKey.isEmpty()) {
        const QString desc = mini::l10n(r.descKey);
        // An empty description text falls back to the description key itself.
        return desc.isEmpty() ? r.descKey : desc;
    }
    return r.nameKey;
}

QString iconOf(const ToolRecord& r) {
    return r.icon.isEmpty() ? mini::atomIcon(r.nameKey) : r.icon;
}

} // namespace

// The catalogue, rpc and notify callbacks are moved in and held for the object's life.
LauncherWorkflow::LauncherWorkflow(Catalogue catalogue, Rpc rpc, Notify notify, QObject* parent)
    : QObject(parent), _catalogue(std::move(catalogue)), _rpc(std::move(rpc)),
      _notify(std::move(notify)) {}

QString LauncherWorkflow::tint(int colorIndex) {
    return mini::toolTint(colorIndex);
}

QVariantMap LauncherWorkflow::texts() const {
    return mini::settingsTexts();
}

// The first record with a matching name key. The pointer refers into `all` and is valid only while
// that list lives.
const ToolRecord* LauncherWorkflow::_find(const QString& key, const QList<ToolRecord>& all) const {
    for (const ToolRecord& r : all)
        if (r.nameKey == key)
            return &r;
    return nullptr;
}

QVariantList LauncherWorkflow::stepRows() const {
    // The catalogue's copy is kept for the whole loop, so the pointers from _find stay valid.
    const QList<ToolRecord> all = _catalogue();
    QVariantList out;
    for (int i = 0; i < _steps.size(); ++i) {
        const QString& key = _steps.at(i);
        const ToolRecord* r = _find(key, all);
        // Numbers start at 1; the first step cannot move up and the last cannot move down. A key
        // missing from the catalogue shows itself, the build icon and tint 0.
        out.append(QVariantMap{{"number", i + 1},
                               {"key", key},
                               {"label", r ? labelOf(*r) : key},
                               {"icon", r ? iconOf(*r) : QStringLiteral("build")},
                               {"tint", tint(r ? r->color : 0)},
                               {"canUp", i > 0},
                               {"canDown", i + 1 < _steps.size()}});
    }
    return out;
}

// A flat list: each non-empty category's caption map followed by that category's tool maps, in the
// fixed order. Tools whose key starts with "entry" never appear.
QVariantList LauncherWorkflow::menu() const {
    static const QStringList order{"catImage", "catDoc", "catNetwork", "catSystem", "catAI"};
    QList<QVariantList> groups(order.size());
    for (const ToolRecord& r : _catalogue()) {
        if (r.nameKey.startsWith(QLatin1String("entry")))
            continue;
        // The tool's category position in the fixed order, or -1 when it is not listed.
        qsizetype at = order.indexOf(r.catKey);
        // Tools of any other category join the AI group.
        if (at < 0)
            at = order.size() - 1;
        groups[at].append(QVariantMap{{"key", r.nameKey},
                                      {"label", labelOf(r)},
                                      {"icon", iconOf(r)},
                                      {"tint", tint(r.color)}});
    }
    QVariantList out;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (groups[i].isEmpty())
            continue;
        out.append(QVariantMap{{"caption", mini::l10n(order[i])}});
        // Appending a list adds its items one by one, which keeps the result flat.
        out.append(groups[i]);
    }
    return out;
}

// Three steps give s1→s2, s2→s3, and s3 with an empty next, each with empty params. An empty name
// falls back to the default text.
QVariantMap LauncherWorkflow::saveParams() const {
    const QString name = _name.isEmpty() ? stext("editorDefaultName") : _name;
    QVariantList steps;
    for (int i = 0; i < _steps.size(); ++i)
        steps.append(QVariantMap{
            {"id", QStringLiteral("s%1").arg(i + 1)},
            {"tool", _steps.at(i)},
            {"params", QVariantMap()},
            {"next", i + 1 < _steps.size() ? QStringLiteral("s%1").arg(i + 2) : QString()}});
    return {{"name", name}, {"dag", QVariantMap{{"name", name}, {"steps", steps}}}};
}

void LauncherWorkflow::setName(const QString& name) {
    if (_name == name)
        return;
    _name = name;
    emit changed();
}

// Duplicate keys are allowed, and the key is not checked against the catalogue.
void LauncherWorkflow::addStep(const QString& key) {
    if (key.isEmpty())
        return;
    _steps.append(key);
    emit changed();
}

// Index 0 and out-of-range indices are ignored.
void LauncherWorkflow::moveUp(int index) {
    if (index <= 0 || index >= _steps.size())
        return;
    _steps.swapItemsAt(index, index - 1);
    emit changed();
}

void LauncherWorkflow::moveDown(int index) {
    if (index < 0 || index + 1 >= _steps.size())
        return;
    _steps.swapItemsAt(index, index + 1);
    emit changed();
}

void LauncherWorkflow::removeStep(int index) {
    if (index < 0 || index >= _steps.size())
        return;
    _steps.removeAt(index);
    emit changed();
}

void LauncherWorkflow::clear() {
    _steps.clear();
    emit changed();
}

void LauncherWorkflow::dismissMessage() {
    if (_message.isEmpty())
        return;
    _message.clear();
    emit changed();
}

// An empty workflow is never sent. The old message is cleared first, and the QPointer drops
// replies that arrive after this object is destroyed.
void LauncherWorkflow::save() {
    if (_steps.isEmpty())
        return;
    _message.clear();
    QPointer<LauncherWorkflow> self(this);
    _rpc(
        QStringLiteral("pipeline.save_template"), saveParams(), stext("editorSaveTitle"),
        [self](const std::optional<QVariantMap>& resp) {
            if (!self)
                return;
            // Only a bool "ok" set to true counts as success; a number 1 or a missing field is a
            // failure.
            const QVariant ok = resp ? resp->value(QStringLiteral("ok")) : QVariant();
            if (ok.typeId() == QMetaType::Bool && ok.toBool()) {
                if (self->_notify)
                    self->_notify(stext("editorSaved"));
                // On success the steps and name are cleared, and the notify callback, if set,
                // reports it.
                self->_steps.clear();
                self->_name.clear();
            } else {
                // No reply means the bridge was unreachable and gives a warning; a reply without
                // success gives an error. Either way the steps stay.
                self->_message = {
                    {"text", resp ? stext("editorFailed") : stext("editorNoBridge")},
                    {"kind", resp ? QStringLiteral("error") : QStringLiteral("warning")}};
            }
            emit self->changed();
        },
        [self](const QString&) {
            // The backend answered and refused: the steps stay for another try.
            if (!self)
                return;
            // Reports the failure as an error and keeps the steps.
            self->_message = {{"text", stext("editorFailed")}, {"kind", QStringLiteral("error")}};
            emit self->changed();
        });
}

} // namespace ks
