#pragma once

#include "tool_screen_context.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ks {

// The runner of a tool registered with the backend: one field per property of the tool's
// parameter schema, "运行" sends the filled fields (as texts) to `tool.run`, and the answer
// is shown re-indented when it is JSON.
class CraftToolRunView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the runner for its tab")
    // The tool's key (what `tool.run` is given) and the name it is shown by.
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    // {key, label, hint, kind ("number", "boolean", "text"), lines}; the form is made once, what
    // is typed goes to setValue.
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString runText READ runText NOTIFY changed)
public:
    struct Field {
        QString key;
        QString label;
        QString hint;
        QString kind;
        int lines = 1;
        bool required = false;
        QString value;
    };

    CraftToolRunView(const ToolScreenContext& context, QObject* parent = nullptr);

    QString name() const { return _context.key; }
    QString title() const { return _context.title.isEmpty() ? _context.key : _context.title; }
    QString description() const { return _description; }
    QVariantList fields() const;
    bool busy() const { return _busy; }
    QString result() const { return _result; }
    QString error() const { return _error; }
    QString runText() const;

    Q_INVOKABLE void setValue(const QString& key, const QString& value);
    Q_INVOKABLE void run();
    Q_INVOKABLE void back();

    // The fields of a parameter schema, in the order of its properties.
    static QList<Field> fieldsOf(const QVariantMap& schema);
    // A result as the runner shows it: JSON re-indented with two spaces, anything else as is.
    static QString shownResult(const QVariant& result);

signals:
    void changed();

private:
    ToolScreenContext _context;
    QString _description;
    QList<Field> _fields;
    bool _busy = false;
    QString _result;
    QString _error;
};

} // namespace ks
