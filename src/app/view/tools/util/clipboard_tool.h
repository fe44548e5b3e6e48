#pragma once

#include "copy_feedback.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace ks {

class ClipboardHistory;

// The clipboard history screen: search, expand, copy back, delete and clear the entries the
// main process's history holds (it records while this screen is closed too). Without that
// service (a screen made alone) it reads and writes the history file itself.
class ClipboardTool : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the clipboard screen for its tab")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // {index, text, body, time, url, code, icon, mono, expanded}, newest first
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(ks::CopyFeedback* copier READ copier CONSTANT)
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
public:
    // Collapsed entries show this many characters, then "...".
    static constexpr int kCollapsedChars = 200;

    ClipboardTool(const ToolScreenContext& context, QObject* parent = nullptr);
    ~ClipboardTool() override;

    QString query() const { return _query; }
    void setQuery(const QString& query);
    QVariantList entries() const;
    int count() const;
    bool recording() const;
    QString notice() const;
    CopyFeedback* copier() { return &_copier; }
    QVariantMap texts() const;

    // `index`: the entry's place in the whole history (the `index` field).
    Q_INVOKABLE void copyEntry(int index);
    Q_INVOKABLE void removeEntry(int index);
    Q_INVOKABLE void toggleExpanded(int index);
    Q_INVOKABLE void clearAll();
    // Looks at the clipboard now ("刷新").
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void dismissNotice();

    // The text a card shows: whole when expanded, else cut at kCollapsedChars with "...".
    static QString bodyText(const QString& text, bool expanded);

signals:
    void changed();

private:
    std::unique_ptr<ClipboardHistory> _own;
    QPointer<ClipboardHistory> _history;
    CopyFeedback _copier;
    QString _query;
    // The expanded entry by its text and time: indexes move as entries come and go.
    QString _expandedText;
    qint64 _expandedMs = -1;
};

} // namespace ks
