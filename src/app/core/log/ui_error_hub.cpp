/*
 * Keeps one process-wide UI error handler and forwards reports to it for as long as its owner
 * lives.
 */
#include "app/core/log/ui_error_hub.h"

namespace ks {

namespace {

struct Installed {
    bool owned = false;
    QPointer<QObject> owner;
    UiErrorHub::Handler handler;
};

Installed& installed() {
    static Installed i;
    return i;
}

} // namespace

void UiErrorHub::install(QObject* owner, Handler handler) {
    // owned records whether an owner was given, since a null QPointer alone cannot tell a
    // destroyed owner from no owner.
    installed() = Installed{owner != nullptr, owner, std::move(handler)};
}

void UiErrorHub::report(const QString& text, const QString& stack) {
    const Installed& i = installed();
    // A report is dropped when no handler is installed, or when an owned handler's owner has been
    // destroyed.
    if (!i.handler || (i.owned && !i.owner))
        return;
    i.handler(text, stack);
}

} // namespace ks
