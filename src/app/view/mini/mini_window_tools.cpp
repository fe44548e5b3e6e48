// The launcher's tool catalogue: loading the backend's tools, the app panel, the all-tools
// page, the tool menu and the body chosen for a tool tab.
#include "mini_dynamic_tools.h"
#include "mini_tool_views.h"
#include "mini_window.h"

#include <QPointer>
#include <memory>

namespace ks {

namespace {

// The three listings of one catalogue load, gathered as they arrive.
struct ToolListings {
    std::optional<QVariantMap> atoms;
    std::optional<QVariantMap> autoTools;
    std::optional<QVariantMap> tools;
};

} // namespace

void MiniWindow::_loadDynamicTools() {
    const quint64 load = ++_toolsLoad;
    auto listings = std::make_shared<ToolListings>();
    QPointer<MiniWindow> self(this);
    auto apply = [self, load, listings] {
        if (!self || load != self->_toolsLoad)
            return;
        mini::DynamicCatalogue built =
            mini::buildDynamicCatalogue(listings->atoms, listings->autoTools, listings->tools);
        self->_catalogue = std::move(built.records);
        self->_categories = std::move(built.categories);
        self->_dynamicDetails = std::move(built.details);
        if (!self->_categories.contains(self->_allToolsCategory))
            self->_allToolsCategory = QStringLiteral("catAll");
        self->_redraw();
        emit self->dynamicToolsLoaded();
    };
    safeRpc(QStringLiteral("atom.list"), {}, QString(), std::nullopt,
            [self, listings, apply](const std::optional<QVariantMap>& atoms) {
                if (!self)
                    return;
                listings->atoms = atoms;
                self->safeRpc(QStringLiteral("auto_tool.list"), {}, QString(), std::nullopt,
                              [self, listings, apply](const std::optional<QVariantMap>& autoTools) {
                                  if (!self)
                                      return;
                                  listings->autoTools = autoTools;
                                  self->safeRpc(
                                      QStringLiteral("tool.list"), {}, QString(), std::nullopt,
                                      [listings, apply](const std::optional<QVariantMap>& tools) {
                                          listings->tools = tools;
                                          apply();
                                      });
                              });
            });
}

QString MiniWindow::toolView() const {
    if (view() != WView::tool)
        return {};
    return mini::toolViewName(mini::toolViewFor(activeKey(), _catalogue, _dynamicDetails));
}

QVariantList MiniWindow::menuTools() const {
    return mini::menuTools(_catalogue);
}

void MiniWindow::setPanelView(const QString& view) {
    if (view == _panelView || (view != QLatin1String("all") && view != QLatin1String("recent") &&
                               view != QLatin1String("pinned")))
        return;
    _panelView = view;
    _redraw();
}

void MiniWindow::runPanelAction(const QString& act) {
    _appPanelOpen = false;
    _dispatchEntry(act);
    // An entry that opens nothing (or toggles the panel back) still leaves a consistent size.
    _redraw();
    _syncWindowHeight();
}

QString MiniWindow::panelTitle() const {
    return mini::panelTitle(_panelView);
}

QString MiniWindow::panelCountText() const {
    return QString::number(panelTools().size()) + QStringLiteral(" 个工具");
}

QVariantList MiniWindow::panelTools() const {
    return mini::panelTools(_panelView, _catalogue, _recentTools);
}

QVariantList MiniWindow::panelViews() const {
    return mini::panelViews();
}

QVariantList MiniWindow::panelActions() const {
    return mini::panelActions();
}

void MiniWindow::setAllToolsCategory(const QString& category) {
    if (category == _allToolsCategory || !_categories.contains(category))
        return;
    _allToolsCategory = category;
    _redraw();
}

QVariantList MiniWindow::categoryChips() const {
    return mini::categoryChips(_categories, _allToolsCategory);
}

QVariantList MiniWindow::categoryTools() const {
    return mini::categoryTools(_allToolsCategory, _catalogue);
}

} // namespace ks
