/*
 * Each label asks _pick with its key name and the catalogue's text. _pick takes the translator's
 * answer unless there is no translator, or the answer is empty or equals the key.
 */
#include "app/viewmodel/vm_labels.h"

#include "app/l10n/strings.h"
#include "app/viewmodel/label_translator.h"

namespace ks {

QString VmLabels::_pick(const char* key, const QString& fallback, const QStringList& args) const {
    if (!_translator)
        return fallback;
    const QString name = QLatin1String(key);
    const QString text = _translator->translate(name, args);
    // A translator answers a key it does not know with the key itself: that is no text.
    return text.isEmpty() || text == name ? fallback : text;
}

QString VmLabels::vmDone() const {
    return _pick("vmDone", _texts->vmDone());
}

QString VmLabels::vmRequestFailed() const {
    return _pick("vmRequestFailed", _texts->vmRequestFailed());
}

QString VmLabels::vmConnectionFailed() const {
    return _pick("vmConnectionFailed", _texts->vmConnectionFailed());
}

QString VmLabels::vmConnectionFailedWithError(const QString& error) const {
    // The error goes into the catalogue text and is also the translator's only argument.
    return _pick("vmConnectionFailedWithError", _texts->vmConnectionFailedWithError(error),
                 {error});
}

QString VmLabels::vmToolOpened() const {
    return _pick("vmToolOpened", _texts->vmToolOpened());
}

} // namespace ks
