/*
 * Keeps the knowledge dialog in step with the backend. load() asks knowledge.list and rebuilds the
 * entries, while add(), addFile() and remove() send knowledge.add or knowledge.delete and call
 * load() again on ok, so the list only ever shows what the backend reports. The title and content
 * inputs have their own signal and are cleared only after a successful form add, and every notice
 * goes through the optional flash callback.
 */
#include "knowledge_dialog.h"

#include "app/core/backend/backend_client.h"

namespace ks {

KnowledgeDialog::KnowledgeDialog(BackendClient& backend, WorkbenchTexts texts, Flash flash,
                                 QObject* parent)
    : QObject(parent), _backend(backend), _texts(texts), _flash(std::move(flash)) {}

QString KnowledgeDialog::state() const {
    // The order sets the priority: nothing else shows while loading, and a load error hides any
    // entries kept from an earlier load.
    if (_loading)
        return QStringLiteral("loading");
    if (!_error.isEmpty())
        return QStringLiteral("error");
    return _entries.isEmpty() ? QStringLiteral("empty") : QStringLiteral("filled");
}

void KnowledgeDialog::setTitle(const QString& title) {
    if (title == _title)
        return;
    _title = title;
    emit inputsChanged();
}

void KnowledgeDialog::setContent(const QString& content) {
    if (content == _content)
        return;
    _content = content;
    emit inputsChanged();
}

// Empty strings fall through, so {title: "", name: "Notes"} gives "Notes", and an entry with
// neither gives the untitled text.
QString KnowledgeDialog::entryTitle(const QVariantMap& entry, const WorkbenchTexts& texts) {
    for (const char* key : {"title", "name"}) {
        const QString value = entry.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return texts.text(QStringLiteral("untitled"));
}

void KnowledgeDialog::load() {
    _loading = true;
    _error.clear();
    emit changed();
    _backend.rpc(
        QStringLiteral("knowledge.list"), {}, this,
        [this](const QVariantMap& response) {
            const QVariant items = response.value(QStringLiteral("items"));
            // A missing or null items field counts as an empty list. Only a present value of
            // another type is an error, and then the previous entries stay as they were.
            if (items.isValid() && !items.isNull() && items.typeId() != QMetaType::QVariantList) {
                _error = QStringLiteral("items is not a list");
            } else {
                _entries.clear();
                for (const QVariant& item : items.toList()) {
                    // Non-map items are skipped, so indexes count only the kept entries, which is
                    // what remove() indexes into.
                    if (item.typeId() != QMetaType::QVariantMap)
                        continue;
                    const QVariantMap entry = item.toMap();
                    // Each entry is cut down to three strings, and a missing id becomes empty,
                    // which remove() later refuses.
                    _entries << QVariantMap{
                        {QStringLiteral("id"), entry.value(QStringLiteral("id")).toString()},
                        {QStringLiteral("title"), entryTitle(entry, _texts)},
                        {QStringLiteral("source"),
                         entry.value(QStringLiteral("source")).toString()}};
                }
            }
            _loading = false;
            emit changed();
        },
        [this](const QString& error) {
            _error = error;
            _loading = false;
            emit changed();
        });
}

void KnowledgeDialog::add() {
    // Both fields are trimmed before the check, so whitespace-only input is flashed as empty and
    // never sent.
    const QString title = _title.trimmed();
    const QString content = _content.trimmed();
    if (title.isEmpty() || content.isEmpty()) {
        _flashText(_texts.text(QStringLiteral("titleContentEmpty")));
        return;
    }
    // Only the form add clears its inputs after success. A file add leaves whatever was typed.
    _add({{QStringLiteral("title"), title}, {QStringLiteral("content"), content}}, true);
}

void KnowledgeDialog::addFile(const QString& path) {
    if (path.trimmed().isEmpty())
        return;
    _add({{QStringLiteral("path"), path}}, false);
}

void KnowledgeDialog::_add(const QVariantMap& params, bool clearInputs) {
    const QString failed = _texts.text(QStringLiteral("addFailedPrefix"));
    _backend.rpc(
        QStringLiteral("knowledge.add"), params, this,
        [this, clearInputs, failed](const QVariantMap& response) {
            // The new entry appears only once the reload started here answers.
            if (response.value(QStringLiteral("ok")).toBool()) {
                _flashText(_texts.text(QStringLiteral("knowledgeAdded")));
                if (clearInputs) {
                    _title.clear();
                    _content.clear();
                    emit inputsChanged();
                }
                load();
            } else {
                const QVariant error = response.value(QStringLiteral("error"));
                _flashText(failed + (error.isNull() ? QString() : error.toString()));
            }
        },
        [this, failed](const QString& error) { _flashText(failed + error); });
}

void KnowledgeDialog::remove(int index) {
    if (index < 0 || index >= _entries.size())
        return;
    const QString id = _entries.at(index).toMap().value(QStringLiteral("id")).toString();
    // An entry without an id cannot be named to the backend, so it is skipped without a notice.
    if (id.isEmpty())
        return;
    const QString failed = _texts.text(QStringLiteral("deleteFailedPrefix"));
    _backend.rpc(
        QStringLiteral("knowledge.delete"), {{QStringLiteral("id"), id}}, this,
        [this, failed](const QVariantMap& response) {
            if (response.value(QStringLiteral("ok")).toBool()) {
                _flashText(_texts.text(QStringLiteral("knowledgeDeleted")));
                load();
            } else {
                _flashText(failed + response.value(QStringLiteral("error")).toString());
            }
        },
        [this, failed](const QString& error) { _flashText(failed + error); });
}

void KnowledgeDialog::_flashText(const QString& text) {
    // A dialog built without a flash callback drops its notices.
    if (_flash)
        _flash(text);
}

} // namespace ks
