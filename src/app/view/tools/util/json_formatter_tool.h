#pragma once

#include "copy_feedback.h"
#include "json_result_lines.h"
#include "tool_screen_context.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ks {

// The JSON formatter: validates the input, writes it again with two-space indentation or in
// one line, and says where a broken input breaks (line and column). The work runs off the
// UI thread, so a large input never freezes the window; `busy` is set meanwhile, and a
// newer request supersedes an older one that is still running.
class JsonFormatterTool : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the JSON formatter for its tab")
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(QString result READ result NOTIFY resultChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(ks::JsonResultLines* lines READ lines CONSTANT)
    Q_PROPERTY(ks::CopyFeedback* copier READ copier CONSTANT)
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
public:
    JsonFormatterTool(const ToolScreenContext& context, QObject* parent = nullptr);
    ~JsonFormatterTool() override;

    QString input() const { return _input; }
    void setInput(const QString& text);
    QString result() const { return _lines.text(); }
    bool hasResult() const { return !_lines.text().isEmpty(); }
    QString error() const { return _error; }
    bool busy() const { return _watcher != nullptr; }
    JsonResultLines* lines() { return &_lines; }
    CopyFeedback* copier() { return &_copier; }
    QVariantMap texts() const;

    Q_INVOKABLE void format();
    Q_INVOKABLE void compress();
    Q_INVOKABLE void copyResult();
    Q_INVOKABLE void clear();

signals:
    void inputChanged();
    void resultChanged();
    void errorChanged();
    void busyChanged();

private:
    struct Work {
        bool ok = false;
        QString text;
        QList<qsizetype> starts;
        QString error;
    };
    void _run(bool compact);
    void _apply(const Work& work);
    void _setError(const QString& error);
    void _setResult(QString text, QList<qsizetype> starts);

    CopyFeedback _copier;
    JsonResultLines _lines;
    QString _input;
    QString _error;
    QPointer<QFutureWatcher<Work>> _watcher;
    bool _zh = true;
};

} // namespace ks
