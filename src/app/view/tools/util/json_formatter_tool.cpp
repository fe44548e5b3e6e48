#include "json_formatter_tool.h"

#include "json_text.h"
#include "util_texts.h"

#include <QtConcurrent>

namespace ks {

JsonFormatterTool::JsonFormatterTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _copier(context.timers), _lines(this) {
    // The launcher hands over a text when it opens the formatter for one.
    _input = context.input.value(QStringLiteral("text")).toString();
}

JsonFormatterTool::~JsonFormatterTool() {
    // A run still going finishes in the pool; its result has nowhere to go.
    if (_watcher)
        _watcher->disconnect(this);
}

QVariantMap JsonFormatterTool::texts() const {
    return util::texts(_zh);
}

void JsonFormatterTool::setInput(const QString& text) {
    if (text == _input)
        return;
    _input = text;
    emit inputChanged();
}

void JsonFormatterTool::format() {
    if (_input.trimmed().isEmpty()) {
        _setError(util::text("jsonEmpty", _zh));
        _setResult({}, {});
        return;
    }
    _run(false);
}

void JsonFormatterTool::compress() {
    if (_input.trimmed().isEmpty())
        return;
    _run(true);
}

void JsonFormatterTool::_run(bool compact) {
    const QByteArray bytes = _input.trimmed().toUtf8();
    const bool zh = _zh;
    const QString prefix = util::text("jsonErrorPrefix", zh);
    // A newer request wins: the older one's answer is dropped when it comes.
    if (_watcher) {
        _watcher->disconnect(this);
        _watcher->deleteLater();
    }
    auto* watcher = new QFutureWatcher<Work>(this);
    _watcher = watcher;
    connect(watcher, &QFutureWatcher<Work>::finished, this, [this, watcher] {
        if (watcher != _watcher)
            return;
        const Work work = watcher->result();
        _watcher = nullptr;
        watcher->deleteLater();
        _apply(work);
        emit busyChanged();
    });
    watcher->setFuture(QtConcurrent::run([bytes, compact, zh, prefix] {
        Work work;
        const jsontext::Outcome outcome = jsontext::reformat(bytes, compact);
        work.ok = outcome.ok;
        if (outcome.ok) {
            work.text = QString::fromUtf8(outcome.text);
            work.starts = JsonResultLines::lineStarts(work.text);
        } else {
            work.error = prefix + jsontext::describe(outcome.failure, zh);
        }
        return work;
    }));
    emit busyChanged();
}

void JsonFormatterTool::_apply(const Work& work) {
    if (work.ok) {
        _setError({});
        _setResult(work.text, work.starts);
    } else {
        _setError(work.error);
        _setResult({}, {});
    }
}

void JsonFormatterTool::_setError(const QString& error) {
    if (error == _error)
        return;
    _error = error;
    emit errorChanged();
}

void JsonFormatterTool::_setResult(QString text, QList<qsizetype> starts) {
    if (text.isEmpty() && _lines.text().isEmpty())
        return;
    _lines.reset(std::move(text), std::move(starts));
    emit resultChanged();
}

void JsonFormatterTool::copyResult() {
    _copier.copy(_lines.text());
}

void JsonFormatterTool::clear() {
    if (_watcher) {
        _watcher->disconnect(this);
        _watcher->deleteLater();
        _watcher = nullptr;
        emit busyChanged();
    }
    setInput({});
    _setError({});
    _setResult({}, {});
}

} // namespace ks
