/*
 * Answers the chat view model's label keys in the language set by `install`. Two keys with an
 * inserted value go to the workbench's own texts; every other key goes to the shared catalogue's
 * chat table.
 */
#include "workbench_labels.h"

#include "app/l10n/strings.h"
#include "workbench_texts.h"

namespace ks {

QString WorkbenchLabels::translateFor(bool zh, const QString& key, const QStringList& args) {
    const WorkbenchTexts texts(zh);
    // Only the first argument is inserted; a missing one is an empty string.
    if (key == QLatin1String("vmConnectionFailedWithError"))
        return texts.text(QStringLiteral("connectionFailedWith"), args.value(0));
    if (key == QLatin1String("vmConfirmTimeoutAutoCancel"))
        return texts.text(QStringLiteral("confirmTimeoutCancel"), args.value(0));
    const S& catalogue = zh ? S::chinese() : S::english();
    return catalogue.text(TextTable::Chat, key);
}

QString WorkbenchLabels::translate(const QString& key, const QStringList& args) const {
    // Before `install` every key gives an empty string.
    return _installed ? translateFor(_zh, key, args) : QString();
}

void WorkbenchLabels::install(bool zh) {
    _installed = true;
    _zh = zh;
}

} // namespace ks
