// The launcher's tool panels: the app panel (all, recent and pinned tools with the sidebar
// actions), the tool menu under the search bar, and the all-tools page's category chips.
#include "app/l10n/strings.h"
#include "mini_tool_views.h"
#include "mini_window.h"
#include "mini_window_services.h"

namespace ks {

QString MiniWindow::panelTitle() const {
    return mini::panelTitle(_panelView);
}

QString MiniWindow::panelCountText() const {
    return QString::number(panelTools().size()) + S::chinese().panelToolCountSuffix();
}

QVariantList MiniWindow::panelViews() const {
    return mini::panelViews();
}

QVariantList MiniWindow::panelActions() const {
    return mini::panelActions();
}

void MiniWindow::toggleAppPanel() {
    _appPanelOpen = !_appPanelOpen;
    if (_appPanelOpen)
        _panelView = QStringLiteral("all");
    _publish();
    _syncWindowHeight();
}

void MiniWindow::closeAppPanel() {
    if (!_appPanelOpen)
        return;
    _appPanelOpen = false;
    _publish();
    _syncWindowHeight();
}

void MiniWindow::toggleToolMenu() {
    _toolMenuOpen = !_toolMenuOpen;
    _publish();
    _syncWindowHeight();
}

void MiniWindow::setPanelView(const QString& view) {
    if (view == _panelView || (view != QLatin1String("all") && view != QLatin1String("recent") &&
                               view != QLatin1String("pinned")))
        return;
    _panelView = view;
    _publish();
}

void MiniWindow::runPanelAction(const QString& act) {
    _appPanelOpen = false;
    _dispatchEntry(act);
    // An entry that opens nothing (or toggles the panel back) still leaves a consistent size.
    _publish();
    _syncWindowHeight();
}

void MiniWindow::setAllToolsCategory(const QString& category) {
    if (category == _allToolsCategory || !_catalogue.categories().contains(category))
        return;
    _allToolsCategory = category;
    _publish();
}

void MiniWindow::_loadDynamicTools() {
    if (_deps)
        _catalogue.load(_deps->backend);
}

} // namespace ks
