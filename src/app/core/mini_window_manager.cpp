/*
 * Keeps the launcher's view and strip of tabs, and routes every change through _apply, which lets
 * the host wrap the mutation and then emits changed for all bound properties. Navigation calls
 * open or reuse tabs, choose the view from a tab's kind, and tell the host through the blur guard
 * how long a lost focus must be tolerated.
 */
#include "app/core/mini_window_manager.h"

#include <QVariantMap>
#include <algorithm>

namespace ks {

QString wviewName(WView view) {
    switch (view) {
    case WView::home:
        return QStringLiteral("home");
    case WView::search:
        return QStringLiteral("search");
    case WView::tool:
        return QStringLiteral("tool");
    case WView::func:
        return QStringLiteral("func");
    }
    // Reached only for a value outside the enum's four names.
    return QStringLiteral("home");
}

MiniWindowManager::MiniWindowManager(std::function<void()> focusSearch, Notify notify,
                                     std::function<void(int)> blurGuard, QObject* parent)
    : QObject(parent), _focusRequest(std::move(focusSearch)), _notify(std::move(notify)),
      _blurGuard(std::move(blurGuard)) {}

std::optional<MiniWindowTab> MiniWindowManager::activeTab() const {
    if (!_activeId)
        return std::nullopt;
    for (const MiniWindowTab& tab : _tabs)
        if (tab.id == *_activeId)
            return tab;
    return std::nullopt;
}

QString MiniWindowManager::tag() const {
    const auto tab = activeTab();
    return tab ? tab->key : QString();
}

QVariantList MiniWindowManager::tabList() const {
    QVariantList list;
    for (const MiniWindowTab& tab : _tabs)
        list.append(QVariantMap{{QStringLiteral("id"), tab.id},
                                {QStringLiteral("key"), tab.key},
                                {QStringLiteral("kind"), tab.kind},
                                {QStringLiteral("active"), _activeId && *_activeId == tab.id}});
    return list;
}

void MiniWindowManager::_apply(const Mutation& mutation) {
    // Without a notify callback the mutation runs directly; either way changed is emitted once,
    // after it.
    if (_notify)
        _notify(mutation);
    else
        mutation();
    emit changed();
}

WView MiniWindowManager::_viewFor(const MiniWindowTab& tab) {
    // Any kind other than "func" shows the tool view.
    return tab.kind == QLatin1String("func") ? WView::func : WView::tool;
}

void MiniWindowManager::_openOrActivate(const QString& kind, const QString& key) {
    // An open tab of the same kind and key is reused rather than duplicated.
    for (const MiniWindowTab& tab : _tabs) {
        if (tab.kind == kind && tab.key == key) {
            _activeId = tab.id;
            return;
        }
    }
    // The counter is never reset, not even by goHome, so ids run t1, t2, t3 and are not reused.
    ++_sequence;
    MiniWindowTab tab{QStringLiteral("t%1").arg(_sequence), key, kind};
    _tabs.append(tab);
    _activeId = tab.id;
}

void MiniWindowManager::goTool(const QString& key) {
    _apply([&] {
        _openOrActivate(QStringLiteral("tool"), key);
        _view = WView::tool;
    });
    // Tool and function pages hold off blur-closing for kBlurGuardMs (600000 ms); search and home
    // set the guard back to 0.
    if (_blurGuard)
        _blurGuard(kBlurGuardMs);
}

void MiniWindowManager::goFunc(const QString& key) {
    _apply([&] {
        _openOrActivate(QStringLiteral("func"), key);
        _view = WView::func;
    });
    if (_blurGuard)
        _blurGuard(kBlurGuardMs);
}

void MiniWindowManager::goSearch() {
    _apply([&] { _view = WView::search; });
    if (_blurGuard)
        _blurGuard(0);
}

void MiniWindowManager::goHome() {
    _apply([&] {
        _view = WView::home;
        // Home closes every tab, unlike goSearch, which keeps them.
        _tabs.clear();
        _activeId.reset();
    });
    if (_blurGuard)
        _blurGuard(0);
    _focusSearch();
}

void MiniWindowManager::activateTab(const QString& id) {
    const auto it = std::find_if(_tabs.cbegin(), _tabs.cend(),
                                 [&](const MiniWindowTab& t) { return t.id == id; });
    // An unknown id changes nothing and emits no changed signal.
    if (it == _tabs.cend())
        return;
    const MiniWindowTab tab = *it;
    _apply([&] {
        _activeId = tab.id;
        _view = _viewFor(tab);
    });
}

void MiniWindowManager::closeTab(const QString& id) {
    const auto it = std::find_if(_tabs.cbegin(), _tabs.cend(),
                                 [&](const MiniWindowTab& t) { return t.id == id; });
    if (it == _tabs.cend())
        return;
    const qsizetype index = it - _tabs.cbegin();
    const bool wasActive = _activeId && *_activeId == id;
    // The tab is removed before _apply, so for a tab that was not active the empty mutation only
    // notifies the host and emits changed.
    _tabs.removeAt(index);
    if (!wasActive) {
        _apply([] {});
        return;
    }
    if (!_tabs.isEmpty()) {
        // The tab that slid into the closed slot takes over, else the new last one: closing t2 of
        // t1, t2, t3 activates t3; closing t3 activates t2.
        const MiniWindowTab next = _tabs.at(std::min(index, _tabs.size() - 1));
        _activeId = next.id;
        _apply([&] { _view = _viewFor(next); });
        return;
    }
    // With no tabs left the view returns home and the guard is cleared; unlike goHome, no focus is
    // requested.
    _activeId.reset();
    _apply([&] { _view = WView::home; });
    if (_blurGuard)
        _blurGuard(0);
}

void MiniWindowManager::closeActiveTab() {
    if (activeTab())
        closeTab(*_activeId);
}

void MiniWindowManager::_focusSearch() {
    if (_focusRequest)
        _focusRequest();
}

} // namespace ks
