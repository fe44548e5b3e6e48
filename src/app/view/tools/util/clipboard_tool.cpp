#include "clipboard_tool.h"

#include "app/core/clipboard/clipboard_history.h"
#include "app/core/clipboard/clipboard_watcher.h"
#include "util_texts.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>

namespace ks {

ClipboardTool::ClipboardTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _history(context.clipboard), _copier(context.timers) {
    if (!_history) {
        _own = std::make_unique<ClipboardHistory>(ClipboardHistory::defaultFilePath());
        _own->load();
        _history = _own.get();
    }
    connect(_history, &ClipboardHistory::changed, this, &ClipboardTool::changed);
    connect(_history, &ClipboardHistory::noticeChanged, this, &ClipboardTool::changed);
}

ClipboardTool::~ClipboardTool() = default;

QVariantMap ClipboardTool::texts() const {
    return util::texts();
}

void ClipboardTool::setQuery(const QString& query) {
    if (query == _query)
        return;
    _query = query;
    emit changed();
}

QString ClipboardTool::bodyText(const QString& text, bool expanded) {
    if (expanded || text.size() <= kCollapsedChars)
        return text;
    return text.left(kCollapsedChars) + QStringLiteral("...");
}

QVariantList ClipboardTool::entries() const {
    QVariantList list;
    if (!_history)
        return list;
    const QList<ClipEntry>& all = _history->entries();
    for (const int i : _history->search(_query)) {
        const ClipEntry& e = all.at(i);
        const ClipKind kind = clipKindOf(e.text);
        const bool expanded = e.text == _expandedText && e.ms == _expandedMs;
        list.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("text"), e.text},
            {QStringLiteral("body"), bodyText(e.text, expanded)},
            {QStringLiteral("time"),
             QDateTime::fromMSecsSinceEpoch(e.ms).toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("url"), kind.url},
            {QStringLiteral("code"), kind.code},
            {QStringLiteral("icon"), kind.url    ? QStringLiteral("language")
                                     : kind.code ? QStringLiteral("code")
                                                 : QStringLiteral("document")},
            {QStringLiteral("mono"), kind.code},
            {QStringLiteral("expanded"), expanded},
        });
    }
    return list;
}

int ClipboardTool::count() const {
    return _history ? int(_history->entries().size()) : 0;
}

bool ClipboardTool::recording() const {
    return ClipboardWatcher::recordingSetting();
}

QString ClipboardTool::notice() const {
    if (!_history || _history->notice().isEmpty())
        return {};
    return util::text("clipReset").arg(_history->notice());
}

void ClipboardTool::copyEntry(int index) {
    if (!_history || index < 0 || index >= _history->entries().size())
        return;
    _copier.copy(_history->entries().at(index).text);
}

void ClipboardTool::removeEntry(int index) {
    if (!_history || index < 0 || index >= _history->entries().size())
        return;
    const ClipEntry& e = _history->entries().at(index);
    if (e.text == _expandedText && e.ms == _expandedMs) {
        _expandedText.clear();
        _expandedMs = -1;
    }
    _history->remove(index);
}

void ClipboardTool::toggleExpanded(int index) {
    if (!_history || index < 0 || index >= _history->entries().size())
        return;
    const ClipEntry& e = _history->entries().at(index);
    if (e.text == _expandedText && e.ms == _expandedMs) {
        _expandedText.clear();
        _expandedMs = -1;
    } else {
        _expandedText = e.text;
        _expandedMs = e.ms;
    }
    emit changed();
}

void ClipboardTool::clearAll() {
    _expandedText.clear();
    _expandedMs = -1;
    if (_history)
        _history->clear();
}

void ClipboardTool::refresh() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!_history || !clipboard || !recording())
        return;
    const QMimeData* data = clipboard->mimeData();
    if (!data || ClipboardWatcher::isSecret(data) || !data->hasText())
        return;
    _history->record(data->text(), QDateTime::currentMSecsSinceEpoch());
}

void ClipboardTool::dismissNotice() {
    if (_history)
        _history->clearNotice();
}

} // namespace ks
