/*
 * Drives the toolbox page. It loads the atoms and the AI-generated tools from the backend, groups
 * the atoms into tabs by category name with a final tab for AI tools, and builds the filtered card
 * list the view shows. activate maps a card index back through cards(), so it depends on the same
 * tab, search and lists the view used. generate asks the backend to create a tool. When creation
 * runs in the background, a timer polls for errors or for the new tool until a tick limit, and a
 * serial number lets only the latest poll act. Notices go through the flash action.
 */
#include "toolbox_page.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/backend/backend_client.h"
#include "app/core/log/ks_log.h"
#include "app/core/timer_source.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace ks {

namespace {

// The display name and icon name for a category key.
struct Category {
    const char* name;
    const char* icon;
};

// Keys missing from this table fall back to the key itself as the name and to "build" as the icon.
const QHash<QString, Category>& categories() {
    static const QHash<QString, Category> table{
        {"image", {"图片处理", "image"}},      {"pdf", {"PDF工具", "pdf"}},
        {"qrcode", {"二维码", "qrcode"}},      {"text", {"文本处理", "text"}},
        {"dev", {"开发工具", "code"}},         {"file", {"文件管理", "folder"}},
        {"system", {"系统能力", "info"}},      {"network", {"网络工具", "language"}},
        {"media", {"媒体处理", "play"}},       {"translate", {"翻译", "translate"}},
        {"calc", {"计算工具", "calculator"}},  {"api", {"API工具", "api"}},
        {"efficiency", {"效率工具", "speed"}}, {"office", {"办公工具", "description"}},
        {"script", {"脚本工具", "terminal"}},
    };
    return table;
}

// A null value becomes an empty string.
QString text(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    return v.isNull() ? QString() : v.toString();
}

// Builds one card map. A card with clickable false is shown but ignored by activate, apart from
// the generate and knowledge cards.
QVariantMap card(const QString& kind, const QString& id, const QString& name,
                 const QString& description, const QString& path, const QString& icon,
                 bool clickable = true) {
    return {{"kind", kind}, {"id", id},     {"name", name},          {"description", description},
            {"path", path}, {"icon", icon}, {"clickable", clickable}};
}

} // namespace

// _now is the clock used for the reload age and for error age, here wall-clock milliseconds.
ToolboxPage::ToolboxPage(BackendClient& backend, TimerSource& timers, WorkbenchTexts texts,
                         Actions actions, QObject* parent)
    : QObject(parent), _backend(backend), _timers(timers), _texts(texts),
      _actions(std::move(actions)), _now([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

QString ToolboxPage::categoryName(const QString& key) {
    const auto it = categories().constFind(key);
    return it == categories().constEnd() ? key : QString::fromUtf8(it->name);
}

QString ToolboxPage::categoryIcon(const QString& key) {
    const auto it = categories().constFind(key);
    return it == categories().constEnd() ? QStringLiteral("build") : QString::fromUtf8(it->icon);
}

// The number of cards of width kCardStep that fit in the width, clamped to 2 through 6. A width of
// 3.5 steps gives 3, and a zero or negative width gives 2.
int ToolboxPage::columns(double width) {
    const int n = width > 0 ? int(std::floor(width / kCardStep)) : 0;
    return std::clamp(n, 2, 6);
}

// An atom without a category counts as "system".
QString ToolboxPage::_atomCategory(const QVariantMap& atom) const {
    const QString key = text(atom, "category");
    return key.isEmpty() ? QStringLiteral("system") : key;
}

// Tabs appear in the order the atoms first show each category name. Names are compared rather than
// keys, so keys with the same name share a tab. The AI tools tab is always last, so the list is
// never empty.
QStringList ToolboxPage::tabs() const {
    QStringList out;
    for (const QVariant& a : _atoms) {
        const QString name = categoryName(_atomCategory(a.toMap()));
        if (!out.contains(name))
            out << name;
    }
    out << _texts.text(QStringLiteral("aiToolsTab"));
    return out;
}

// The index is not range-checked here; cards() returns an empty list for an index outside the
// tabs.
void ToolboxPage::setTabIndex(int index) {
    if (index == _tabIndex)
        return;
    _tabIndex = index;
    emit changed();
}

void ToolboxPage::setSearch(const QString& text) {
    if (text == _search)
        return;
    _search = text;
    emit changed();
}

QVariantList ToolboxPage::cards() const {
    const QStringList tabList = tabs();
    if (_tabIndex < 0 || _tabIndex >= tabList.size())
        return {};
    QVariantList out;
    // The generate card heads every tab and, like every other card, still goes through the search
    // filter.
    out << card(QStringLiteral("generate"), {}, _texts.text(QStringLiteral("generateTitle")),
                _texts.text(QStringLiteral("generateLine")), {}, QStringLiteral("sparkle"));
    // The last tab shows the knowledge card, followed by the tools.
    if (_tabIndex == tabList.size() - 1) {
        out << card(QStringLiteral("knowledge"), {}, _texts.text(QStringLiteral("knowledgeCard")),
                    _texts.text(QStringLiteral("knowledgeCardDesc")), {}, QStringLiteral("book"));
        // Names already shown. A tool whose name repeats one of the two fixed cards or an earlier
        // tool is skipped.
        QStringList names{out.at(0).toMap().value("name").toString(),
                          out.at(1).toMap().value("name").toString()};
        for (const QVariant& t : _tools) {
            const QVariantMap tool = t.toMap();
            // The shown name falls back from title to description, then to name, then to a generic
            // text.
            QString name = text(tool, "title");
            if (name.isEmpty())
                name = text(tool, "description");
            if (name.isEmpty())
                name = text(tool, "name");
            if (name.isEmpty())
                name = _texts.text(QStringLiteral("customTool"));
            if (names.contains(name))
                continue;
            names << name;
            // html_path takes precedence over path.
            QString path = text(tool, "html_path");
            if (path.isEmpty())
                path = text(tool, "path");
            const QString id = text(tool, "name");
            // A tool without a name has no id and is shown but not clickable.
            out << card(QStringLiteral("tool"), id, name,
                        _texts.text(QStringLiteral("aiGeneratedTool")), path,
                        QStringLiteral("sparkle"), !id.isEmpty());
        }
    } else {
        const QString tab = tabList.at(_tabIndex);
        for (const QVariant& a : _atoms) {
            const QVariantMap atom = a.toMap();
            // Atoms are matched by their category's display name, the same text the tab shows.
            const QString key = _atomCategory(atom);
            if (categoryName(key) != tab)
                continue;
            out << card(QStringLiteral("atom"), text(atom, "atom_id"), text(atom, "name"),
                        text(atom, "description"), text(atom, "html_template"), categoryIcon(key));
        }
    }
    if (_search.isEmpty())
        return out;
    // A case-insensitive substring match on name or description. The fixed cards are filtered like
    // the rest.
    const QString needle = _search.toLower();
    QVariantList kept;
    for (const QVariant& c : out) {
        const QVariantMap m = c.toMap();
        if (m.value("name").toString().toLower().contains(needle) ||
            m.value("description").toString().toLower().contains(needle))
            kept << c;
    }
    return kept;
}

// Loads when nothing was loaded yet, or when the last load is at least kReloadAfterMs old.
void ToolboxPage::ensureLoaded() {
    const qint64 now = _now();
    if (_loaded && now - _lastLoad < kReloadAfterMs)
        return;
    _load();
}

void ToolboxPage::_load() {
    // The page is marked loaded and stamped before the answers arrive, so calls in the meantime do
    // not start another load.
    _loaded = true;
    _lastLoad = _now();
    _backend.callRpc(QStringLiteral("auto_tool.list"), {}, {}, this,
                     [this](const std::optional<QVariantMap>& response) {
                         // A failed call, or an answer without an items list, leaves the previous
                         // list in place.
                         if (!response)
                             return;
                         const QVariant items = response->value(QStringLiteral("items"));
                         if (items.typeId() != QMetaType::QVariantList)
                             return;
                         _tools.clear();
                         // Items that are not maps are dropped.
                         for (const QVariant& item : items.toList())
                             if (item.typeId() == QMetaType::QVariantMap)
                                 _tools << item;
                         emit changed();
                     });
    // The two lists load independently, and each answer emits changed on its own.
    _backend.callRpc(QStringLiteral("atom.list"), {}, {}, this,
                     [this](const std::optional<QVariantMap>& response) {
                         if (!response)
                             return;
                         const QVariant items = response->value(QStringLiteral("items"));
                         if (items.typeId() != QMetaType::QVariantList)
                             return;
                         _atoms.clear();
                         for (const QVariant& item : items.toList())
                             if (item.typeId() == QMetaType::QVariantMap)
                                 _atoms << item;
                         emit changed();
                     });
}

// The index points into cards() as computed now, so it must come from the same tab, search and
// lists the view showed.
void ToolboxPage::activate(int index) {
    const QVariantList list = cards();
    if (index < 0 || index >= list.size())
        return;
    const QVariantMap c = list.at(index).toMap();
    const QString kind = c.value("kind").toString();
    if (kind == QLatin1String("generate"))
        emit generateRequested();
    else if (kind == QLatin1String("knowledge")) {
        if (_actions.openKnowledge)
            _actions.openKnowledge();
    } else if (!c.value("clickable").toBool())
        return;
    else if (_actions.openPage)
        _actions.openPage(c.value("id").toString(), c.value("name").toString(),
                          kind == QLatin1String("tool") ? c.value("path").toString() : QString(),
                          kind == QLatin1String("tool") ? QStringLiteral("/tool/")
                                                        : QStringLiteral("/builtin/"));
}

// Returns false only for blank input. True means the request was sent, not that generation
// succeeded.
bool ToolboxPage::generate(const QString& sentence) {
    const QString description = sentence.trimmed();
    if (description.isEmpty())
        return false;
    // The capsule shows loading first; success or error follow from the answer or from polling.
    CapsuleAPI::loading();
    const QVariantMap params{{QStringLiteral("description"), description},
                             {QStringLiteral("name"), QString()}};
    const QString failedPrefix = _texts.text(QStringLiteral("generateFailedPrefix"));
    _backend.rpc(
        QStringLiteral("auto_tool.generate"), params, this,
        [this, description, failedPrefix](const QVariantMap& r) {
            const bool ok = r.value(QStringLiteral("ok")).toBool();
            const QString status = r.value(QStringLiteral("status")).toString();
            // Generation continues in the background, so polling starts for the safe_name the
            // backend returned.
            if (ok && status == QLatin1String("generating")) {
                _flashText(_texts.text(QStringLiteral("generating")));
                _startPolling(r.value(QStringLiteral("safe_name")).toString(), description);
            } else if (ok) {
                CapsuleAPI::success();
                _load();
            } else {
                CapsuleAPI::error();
                const QVariant e = r.value(QStringLiteral("error"));
                QString error = e.isNull() ? QString() : e.toString();
                if (error.isEmpty())
                    error = _texts.text(QStringLiteral("unknownError"));
                const QString suggestion = r.value(QStringLiteral("suggestion")).toString();
                // A suggestion sends the failure to the capability panel instead of a notice;
                // closeCapability clears it.
                if (!suggestion.isEmpty()) {
                    _capability = {{QStringLiteral("error"), error},
                                   {QStringLiteral("suggestion"), suggestion}};
                    emit capabilityChanged();
                } else {
                    _flashText(failedPrefix + error);
                }
            }
        },
        [this, failedPrefix](const QString& error) {
            CapsuleAPI::error();
            _flashText(failedPrefix + error);
        });
    return true;
}

void ToolboxPage::closeCapability() {
    if (_capability.isEmpty())
        return;
    _capability.clear();
    emit capabilityChanged();
}

void ToolboxPage::_startPolling(const QString& safeName, const QString& sentence) {
    // A new serial ends any earlier poll chain, because each of its ticks and answers compares its
    // own serial with _pollSerial.
    _pollSerial = ++_pollSerialSource;
    _ticks = 0;
    emit changed();
    const quint64 serial = _pollSerial;
    _timers.singleShot(kPollMs, this,
                       [this, serial, safeName, sentence] { _tick(serial, safeName, sentence); });
}

void ToolboxPage::_stopPolling() {
    // Serial 0 matches no chain, because the pre-increment makes serials start at 1.
    _pollSerial = 0;
    emit changed();
}

// Each tick checks the recent errors and, when there are none, looks for the tool in the list. The
// next tick is scheduled at once, without waiting for those answers.
void ToolboxPage::_tick(quint64 serial, const QString& safeName, const QString& sentence) {
    if (serial != _pollSerial)
        return;
    ++_ticks;
    _backend.rpc(
        QStringLiteral("auto_tool.last_errors"), {}, this,
        [this, serial, safeName, sentence](const QVariantMap& r) {
            if (serial != _pollSerial)
                return;
            const QVariantList errors =
                r.value(QStringLiteral("result")).toMap().value(QStringLiteral("errors")).toList();
            // Now in seconds, compared with each error's ts. With now at 1000.9 and ts at 995, the
            // floored age is 5, which counts as recent when kRecentErrorSeconds is above 5.
            const double now = double(_now()) / 1000.0;
            bool recent = false;
            for (const QVariant& e : errors) {
                if (e.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariant ts = e.toMap().value(QStringLiteral("ts"));
                if (ts.canConvert<double>() && !ts.isNull() &&
                    std::floor(now - ts.toDouble()) < kRecentErrorSeconds)
                    recent = true;
            }
            if (recent) {
                _stopPolling();
                CapsuleAPI::error();
                // The notice's reason and suggestion are taken from the last entry of the list.
                const QVariantMap last = errors.last().toMap();
                QString notice = _texts.text(QStringLiteral("generateFailed"));
                const QString reason = last.value(QStringLiteral("reason")).toString();
                if (!reason.isEmpty())
                    notice += QStringLiteral("：") + reason;
                const QString suggestion = last.value(QStringLiteral("suggestion")).toString();
                if (!suggestion.isEmpty())
                    notice += QStringLiteral("\n") +
                              _texts.text(QStringLiteral("suggestionPrefix")) + suggestion;
                _flashText(notice);
                return;
            }
            _backend.rpc(
                QStringLiteral("auto_tool.list"), {}, this,
                [this, serial, safeName, sentence](const QVariantMap& list) {
                    // Checked again because the poll may have been stopped or restarted while the
                    // list call was pending.
                    if (serial != _pollSerial)
                        return;
                    // The tool is found by matching its name against safe_name. When it is absent,
                    // this answer does nothing and a later tick looks again.
                    for (const QVariant& item : list.value(QStringLiteral("items")).toList()) {
                        if (item.typeId() == QMetaType::QVariantMap &&
                            item.toMap().value(QStringLiteral("name")).toString() == safeName) {
                            _stopPolling();
                            CapsuleAPI::success();
                            _load();
                            _flashText(_texts.text(QStringLiteral("generated"), sentence));
                            return;
                        }
                    }
                },
                [](const QString& error) { KSLog::w(QStringLiteral("Toolbox poll: ") + error); });
        },
        [](const QString& error) { KSLog::w(QStringLiteral("Toolbox poll: ") + error); });
    // The chain gives up after more than kMaxTicks ticks. Stopping also disarms any answers still
    // pending for this serial.
    if (_ticks > kMaxTicks) {
        _stopPolling();
        CapsuleAPI::error();
        _flashText(_texts.text(QStringLiteral("generateTimeout")));
        return;
    }
    // The next tick is scheduled unconditionally. A stopped chain ends at the serial check at its
    // top.
    _timers.singleShot(kPollMs, this,
                       [this, serial, safeName, sentence] { _tick(serial, safeName, sentence); });
}

// Without a flash action, notices are dropped.
void ToolboxPage::_flashText(const QString& text) {
    if (_actions.flash)
        _actions.flash(text);
}

} // namespace ks
