#pragma once

#include "clip_entry.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ks {

// The texts the user copied, newest first, kept in `clipboard_history.json` (an array of
// {t, ms}, at most kMaxEntries, replaced whole and atomically on every change). The main
// process owns one for its whole life; the watcher feeds it and the clipboard screen and the
// launcher's search read it.
class ClipboardHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 200;

    explicit ClipboardHistory(QString filePath, QObject* parent = nullptr);

    // <LOCALAPPDATA | APPDATA | "."> / Kestrova / clipboard_history.json
    static QString defaultFilePath();
    const QString& filePath() const { return _filePath; }

    // Reads the file. A file that is not a history is moved aside (".bad-<time>") and the
    // history starts empty; notice() then says so.
    void load();

    const QList<ClipEntry>& entries() const { return _entries; }
    // The last text seen on the clipboard (the newest entry's after loading).
    const QString& lastSeen() const { return _lastSeen; }

    // A text seen on the clipboard: a new entry at the top unless it is empty or the same
    // text as the one seen last. True when an entry was added (and the file written).
    bool record(const QString& text, qint64 ms);
    // Removes the entry at `index` (bad indexes do nothing).
    void remove(int index);
    void clear();

    // Indexes of the entries whose text contains `query`, ignoring case (all for empty).
    QList<int> search(const QString& query) const;

    // What the user should be told about the file (it was unreadable and set aside), or empty.
    const QString& notice() const { return _notice; }
    void clearNotice();

    // The last failure to read or write the file, for the log; empty when fine.
    const QString& lastError() const { return _lastError; }

signals:
    void changed();
    void noticeChanged();

private:
    void _save();

    QString _filePath;
    QList<ClipEntry> _entries;
    QString _lastSeen;
    QString _notice;
    QString _lastError;
    // Set aside failed: the file is left alone, so nothing is written over it.
    bool _readOnly = false;
};

} // namespace ks
