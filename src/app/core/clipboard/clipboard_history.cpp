/*
 * Holds the copied-text history in memory and mirrors it to one JSON file. load fills the list
 * from disk, and each later change (record, remove, clear) rewrites the whole file through _save
 * before emitting changed. A file that fails to parse is set aside; if that fails too, the history
 * goes read-only, so _save never writes over it.
 */
#include "clipboard_history.h"

#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/set_aside_file.h"
#include "app/core/text_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ks {

ClipboardHistory::ClipboardHistory(QString filePath, QObject* parent)
    : QObject(parent), _filePath(std::move(filePath)) {}

QString ClipboardHistory::defaultFilePath() {
    return Paths::joinFile(Paths::settingsFolder(), QStringLiteral("clipboard_history.json"));
}

void ClipboardHistory::load() {
    // Reloading starts from empty, so a failed read leaves no stale entries.
    _entries.clear();
    _lastSeen.clear();
    QFile file(_filePath);
    if (!file.exists())
        return;
    QString problem;
    const QJsonArray array = readJsonListFile(_filePath, QStringLiteral("entries"), problem);
    if (!problem.isEmpty()) {
        _lastError = QStringLiteral("clipboard history unreadable: ") + problem;
        KSLog::w(_lastError);
        const QString aside = setAsideUnreadableFile(_filePath);
        if (aside.isEmpty()) {
            // Better no history than the user's old one overwritten.
            _readOnly = true;
            KSLog::w(QStringLiteral("clipboard history: could not set aside ") + _filePath);
        }
        // The notice names the set-aside copy, or the original path when the move failed.
        _notice = aside.isEmpty() ? _filePath : aside;
        emit noticeChanged();
        return;
    }
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        // Missing or wrongly typed members read as "" and 0 rather than failing the load.
        _entries.append({o.value(QLatin1String("t")).toString(),
                         qint64(o.value(QLatin1String("ms")).toDouble())});
        // A longer file is cut to its first 200 entries, which are the newest given the order
        // _save writes.
        if (_entries.size() == kMaxEntries)
            break;
    }
    if (!_entries.isEmpty())
        _lastSeen = _entries.first().text;
}

bool ClipboardHistory::record(const QString& text, qint64 ms) {
    // Only the text seen last is compared, so an older duplicate is added again at the top.
    if (text.isEmpty() || text == _lastSeen)
        return false;
    _lastSeen = text;
    _entries.prepend({text, ms});
    // The process keeps its history for days: memory holds what the file holds.
    if (_entries.size() > kMaxEntries)
        _entries.resize(kMaxEntries);
    _save();
    emit changed();
    return true;
}

void ClipboardHistory::remove(int index) {
    if (index < 0 || index >= _entries.size())
        return;
    _entries.removeAt(index);
    _save();
    emit changed();
}

void ClipboardHistory::clear() {
    _entries.clear();
    _save();
    emit changed();
}

QList<int> ClipboardHistory::search(const QString& query) const {
    QList<int> found;
    for (int i = 0; i < _entries.size(); ++i)
        if (query.isEmpty() || _entries.at(i).text.contains(query, Qt::CaseInsensitive))
            found.append(i);
    return found;
}

void ClipboardHistory::clearNotice() {
    if (_notice.isEmpty())
        return;
    _notice.clear();
    emit noticeChanged();
}

void ClipboardHistory::_save() {
    if (_readOnly)
        return;
    QJsonArray array;
    for (int i = 0; i < _entries.size() && i < kMaxEntries; ++i)
        array.append(QJsonObject{{QStringLiteral("t"), _entries.at(i).text},
                                 {QStringLiteral("ms"), double(_entries.at(i).ms)}});
    const QString error =
        TextFile::writeAtomically(_filePath, QJsonDocument(array).toJson(QJsonDocument::Compact));
    _lastError = error;
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("clipboard history save: ") + error);
}

} // namespace ks
