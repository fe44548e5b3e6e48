#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace ks {

// The launcher's current view.
enum class WView { home, search, tool, func };

QString wviewName(WView view);

// One open tab of the launcher; fixed at creation.
struct MiniWindowTab {
    QString id;   // "t1", "t2", ...; never reused within one launcher
    QString key;  // tool key or function page key
    QString kind; // "tool" or "func"
    bool operator==(const MiniWindowTab&) const = default;
};

// The launcher's view and tab strip. Draws nothing: every change goes through `notify`, which
// the launcher runs inside a redraw followed by a height sync.
class MiniWindowManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString view READ viewName NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabList NOTIFY changed)
    Q_PROPERTY(QString activeId READ activeId NOTIFY changed)
    Q_PROPERTY(QString tag READ tag NOTIFY changed)
    Q_PROPERTY(bool hasTag READ hasTag NOTIFY changed)
public:
    using Mutation = std::function<void()>;
    using Notify = std::function<void(const Mutation&)>;

    static constexpr int kBlurGuardMs = 600000;

    // focusSearch: asks for keyboard focus on the search field after the next frame.
    // blurGuard: tells the host how long losing focus must not close the launcher.
    MiniWindowManager(std::function<void()> focusSearch, Notify notify,
                      std::function<void(int)> blurGuard, QObject* parent = nullptr);

    WView view() const { return _view; }
    QString viewName() const { return wviewName(_view); }
    std::optional<MiniWindowTab> activeTab() const;
    QString activeId() const { return _activeId.value_or(QString()); }
    QString tag() const;
    QList<MiniWindowTab> tabs() const { return _tabs; }
    QVariantList tabList() const;
    bool hasTag() const { return !_tabs.isEmpty(); }

    Q_INVOKABLE void goTool(const QString& key);
    Q_INVOKABLE void goFunc(const QString& key);
    Q_INVOKABLE void goSearch();
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void activateTab(const QString& id);
    Q_INVOKABLE void closeTab(const QString& id);
    Q_INVOKABLE void closeActiveTab();
    void _focusSearch();

signals:
    void changed();

private:
    void _openOrActivate(const QString& kind, const QString& key);
    void _apply(const Mutation& mutation);
    static WView _viewFor(const MiniWindowTab& tab);

    std::function<void()> _focusRequest;
    Notify _notify;
    std::function<void(int)> _blurGuard;
    WView _view = WView::home;
    QList<MiniWindowTab> _tabs;
    std::optional<QString> _activeId;
    int _sequence = 0;
};

} // namespace ks
