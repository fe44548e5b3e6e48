/*
 * Turns a backend tool's parameter schema into form fields for QML, takes their values through
 * setValue, and runs the tool over the tool.run RPC. The constructor reads description and
 * parameters_schema from the context details. run checks the required fields, sends only non-empty
 * trimmed values, and fills either _result or _error. A structured result is pretty-printed with
 * two-space indentation. _busy makes run ignore calls until the reply arrives and switches the
 * button text.
 */
#include "craft_tool_run_view.h"

#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_values.h"
#include "app/l10n/strings.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>

namespace ks {

namespace {

const S& texts() {
    return S::chinese();
}

// Two-space indentation; QJsonDocument indents by four.
QString reindent(const QByteArray& fourSpaced) {
    // Each line keeps half its leading spaces, rounded down. Example: a line with 8 spaces before
    // "\"a\": 1" keeps 4.
    QString out;
    for (const QString& line : QString::fromUtf8(fourSpaced).split(QLatin1Char('\n'))) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        out += QString(spaces / 2, QLatin1Char(' ')) + line.mid(spaces) + QLatin1Char('\n');
    }
    // trimmed drops the newline appended after the last line.
    return out.trimmed();
}

} // namespace

CraftToolRunView::CraftToolRunView(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context) {
    const QVariant description = context.details.value(QStringLiteral("description"));
    // A description present in the details replaces the context's plain description.
    _description = rpc::isMissing(description) ? context.description : rpc::textForm(description);
    const QVariant schema = context.details.value(QStringLiteral("parameters_schema"));
    // A schema that is not an object yields no fields.
    _fields = fieldsOf(schema.typeId() == QMetaType::QVariantMap ? schema.toMap() : QVariantMap());
}

QList<CraftToolRunView::Field> CraftToolRunView::fieldsOf(const QVariantMap& schema) {
    const S& t = texts();
    QStringList required;
    for (const QVariant& k : schema.value(QStringLiteral("required")).toList())
        required.append(k.toString());
    QList<Field> out;
    // Qt's JSON objects keep no member order, so the fields follow the keys' order.
    const QVariantMap props = schema.value(QStringLiteral("properties")).toMap();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const QVariantMap prop = it.value().toMap();
        Field f;
        f.key = it.key();
        const QString desc = prop.value(QStringLiteral("description")).toString();
        f.required = required.contains(f.key);
        // Example: key "city" with description "城市" and required gives "城市 *"; without a
        // description the key itself is shown.
        f.label = (desc.isEmpty() ? f.key : desc) + (f.required ? QStringLiteral(" *") : QString());
        const QString type = prop.value(QStringLiteral("type")).toString();
        // integer and number share the number kind. Every other type, including a missing one,
        // falls back to a three-line text field.
        if (type == QLatin1String("integer") || type == QLatin1String("number")) {
            f.kind = QStringLiteral("number");
            f.hint = t.runHintNumber();
        } else if (type == QLatin1String("boolean")) {
            f.kind = QStringLiteral("boolean");
            f.hint = t.runHintBool();
        } else {
            f.kind = QStringLiteral("text");
            f.hint = t.runHintText();
            f.lines = 3;
        }
        out.append(f);
    }
    return out;
}

QString CraftToolRunView::shownResult(const QVariant& result) {
    // Maps and lists are printed as JSON directly. Any other value is turned into text, which is
    // pretty-printed only if it parses as JSON.
    if (result.typeId() == QMetaType::QVariantMap || result.typeId() == QMetaType::QVariantList)
        return reindent(QJsonDocument::fromVariant(result).toJson(QJsonDocument::Indented));
    const QString text = rpc::isMissing(result) ? QString() : rpc::textForm(result);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Example: the text "[1,2]" parses and is pretty-printed, while "hello" fails to parse and is
    // shown as is.
    if (error.error == QJsonParseError::NoError && !doc.isNull())
        return reindent(doc.toJson(QJsonDocument::Indented));
    return text;
}

QVariantList CraftToolRunView::fields() const {
    QVariantList out;
    for (const Field& f : _fields)
        out.append(QVariantMap{{"key", f.key},
                               {"label", f.label},
                               {"hint", f.hint},
                               {"kind", f.kind},
                               {"lines", f.lines}});
    return out;
}

QString CraftToolRunView::runText() const {
    return _busy ? texts().runRunning() : texts().runRun();
}

void CraftToolRunView::setValue(const QString& key, const QString& value) {
    // An unknown key changes nothing; a key that appears twice sets both fields.
    for (Field& f : _fields)
        if (f.key == key)
            f.value = value;
}

void CraftToolRunView::run() {
    if (_busy)
        return;
    QVariantMap args;
    QStringList missing;
    for (const Field& f : std::as_const(_fields)) {
        const QString value = f.value.trimmed();
        // Values go out as trimmed strings whatever their kind, and an empty optional field is
        // left out.
        if (!value.isEmpty())
            args.insert(f.key, value);
        else if (f.required)
            missing.append(f.key);
    }
    // Clearing before validation means a failed check also hides the previous result.
    _result.clear();
    _error.clear();
    if (!missing.isEmpty()) {
        _error = texts().runMissing() + missing.join(QStringLiteral(", "));
        emit changed();
        return;
    }
    _busy = true;
    emit changed();
    QPointer<CraftToolRunView> self(this);
    // The tool to run is named by the tab's key.
    _context.backend.callRpc(
        QStringLiteral("tool.run"), {{"name", _context.key}, {"args", args}},
        BackendClient::kRpcTimeout, this, [self](const std::optional<QVariantMap>& response) {
            if (!self)
                return;
            const S& t = texts();
            // busy is cleared before the reply is inspected, so every path re-enables running.
            self->_busy = false;
            if (!response) {
                self->_error = t.runException() + t.genNotConnected();
            } else {
                // The tool's outcome is nested: the response's result carries its own ok, result
                // and error.
                const QVariantMap result = response->value(QStringLiteral("result")).toMap();
                const QVariant ok = result.value(QStringLiteral("ok"));
                if (ok.typeId() == QMetaType::Bool && ok.toBool()) {
                    self->_result = shownResult(result.value(QStringLiteral("result")));
                } else {
                    const QVariant error = result.value(QStringLiteral("error"));
                    self->_error = rpc::isMissing(error) ? t.runFailed() : rpc::errorMessage(error);
                }
            }
            emit self->changed();
        });
}

void CraftToolRunView::back() {
    // Nothing happens when the context supplies no closeTab callback.
    if (_context.closeTab)
        _context.closeTab();
}

} // namespace ks
