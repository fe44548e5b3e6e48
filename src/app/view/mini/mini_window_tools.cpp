// The launcher's tool screens: which screen the active tool tab shows, what it is given, and
// tools opened by intent routing.
#include "app/core/backend/backend_client.h"
#include "app/core/backend/bridge_port.h"
#include "app/viewmodel/chat_vm.h"
#include "mini_catalogue.h"
#include "mini_window.h"
#include "mini_window_services.h"

#include <QPointer>

namespace ks {

namespace {

// The backend's HTTP port from its port file; 0 when there is none.
int backendHttpPort(BackendClient& backend) {
    const QString file = backend._findHttpPortFile();
    if (file.isEmpty())
        return 0;
    return BridgePort::readPortFile(file).value_or(0);
}

} // namespace

bool MiniWindow::toolMissing() const {
    return view() == WView::tool && toolView() == QLatin1String("placeholder") &&
           _catalogue.everLoaded();
}

ToolScreenContext MiniWindow::_toolContext(const QString& key, const QString& address) const {
    const QString title = _catalogue.displayName(key);
    QString description;
    for (const mini::ToolRecord& r : _catalogue.records())
        if (r.nameKey == key) {
            description = mini::toolDesc(r);
            break;
        }
    QPointer<MiniWindow> self(const_cast<MiniWindow*>(this));
    ToolScreenContext context{_deps->backend,
                              _deps->timers,
                              _deps->shell,
                              key,
                              title,
                              description,
                              _catalogue.details().value(key).toMap(),
                              address,
                              _toolInputs.value(key)};
    context.clipboard = _deps->clipboard;
    context.scheduler = _deps->scheduler;
    context.reloadCatalogue = [self] {
        if (self)
            self->_loadDynamicTools();
    };
    context.openTool = [self](const QString& tool) {
        if (self)
            self->_openTool(tool);
    };
    context.openToolWith = [self](const QString& tool, const QVariantMap& input) {
        if (self)
            self->_openToolWith(tool, input);
    };
    // The tab that shows the screen, whichever is active when the screen asks.
    const std::optional<MiniWindowTab> tab = _manager->activeTab();
    const QString tabId = tab ? tab->id : QString();
    context.closeTab = [self, tabId] {
        if (self)
            self->_manager->closeTab(tabId);
    };
    return context;
}

void MiniWindow::_syncToolScreen() {
    const std::optional<MiniWindowTab> tab = _manager->activeTab();
    if (!_deps || _appPanelOpen || view() != WView::tool || !tab) {
        _toolHost.clear();
        return;
    }
    const QString key = tab->key;
    QString kind = toolView();
    // The same tab showing the same kind keeps its screen; the browser tab also keeps it
    // while its address stays.
    QString identity =
        tab->id + QLatin1Char('|') + kind +
        (kind == QLatin1String("browser") ? QLatin1Char('|') + _browserAddress : QString());
    if (const auto serial = _toolInputSerials.constFind(key); serial != _toolInputSerials.cend())
        identity += QStringLiteral("|input:") + QString::number(*serial);
    if (identity == _toolHost.identity() && _toolHost.screen())
        return;
    const ToolScreen* screen = nullptr;
    QString address;
    if (kind == QLatin1String("toolPage")) {
        const int port = backendHttpPort(_deps->backend);
        if (port > 0) {
            screen = &tools::browserScreen();
            address =
                QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(_catalogue.pageRoute(key));
        } else {
            // No page to show without the backend's port: the tool still answers in the AI page.
            screen = &tools::aiToolScreen();
        }
    } else if (kind == QLatin1String("builtIn")) {
        screen = tools::builtInScreen(key);
    } else if (kind == QLatin1String("runner")) {
        screen = &tools::runnerScreen();
    } else if (kind == QLatin1String("aiTool")) {
        screen = &tools::aiToolScreen();
    } else if (kind == QLatin1String("browser")) {
        screen = &tools::browserScreen();
        address = _browserAddress;
    }
    if (!screen) {
        _toolHost.clear();
        return;
    }
    _toolHost.show(identity, *screen, _toolContext(key, address));
}

void MiniWindow::_onIntentMatch() {
    if (!_deps || !_deps->chat)
        return;
    const std::optional<IntentMatch> match = _deps->chat->intentMatch();
    if (!match)
        return;
    _deps->chat->clearIntentMatch();
    // The built-in tool for the atom where there is one (see _openTool); else the atom itself,
    // which opens its runner, its backend page or (once the catalogue knows it) the AI page.
    _openTool(match->atomHint);
}

} // namespace ks
