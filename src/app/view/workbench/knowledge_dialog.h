#pragma once

#include "workbench_texts.h"

#include <QObject>
#include <QVariantList>
#include <functional>

namespace ks {

class BackendClient;

// The knowledge base dialog: the backend's entries, an add form for a title and a text, added
// documents (.txt, .md, .pdf, .docx, read by the backend), and deleting an entry. Its notices go
// to the workbench's flash tip. Answers that arrive after the dialog closed change nothing.
class KnowledgeDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY inputsChanged)
public:
    using Flash = std::function<void(const QString&)>;

    KnowledgeDialog(BackendClient& backend, WorkbenchTexts texts, Flash flash,
                    QObject* parent = nullptr);

    // Each entry as {id, title, source}; the title is `title`, else `name`, else "(无标题)".
    QVariantList entries() const { return _entries; }
    bool loading() const { return _loading; }
    QString error() const { return _error; }
    // "loading", "error" (with the load error), "empty" or "filled".
    QString state() const;
    QString title() const { return _title; }
    QString content() const { return _content; }
    void setTitle(const QString& title);
    void setContent(const QString& content);

    Q_INVOKABLE void load();
    Q_INVOKABLE void add();
    // Adds the document at `path`; the backend reads it.
    Q_INVOKABLE void addFile(const QString& path);
    Q_INVOKABLE void remove(int index);

    static QString entryTitle(const QVariantMap& entry, const WorkbenchTexts& texts);

signals:
    void changed();
    void inputsChanged();

private:
    void _add(const QVariantMap& params, bool clearInputs);
    void _flashText(const QString& text);

    BackendClient& _backend;
    WorkbenchTexts _texts;
    Flash _flash;
    QVariantList _entries;
    bool _loading = true;
    QString _error;
    QString _title;
    QString _content;
};

} // namespace ks
